/*
 * Runs a child program with posix_spawn, optionally capturing its standard output through a pipe,
 * and tracks its end with a pidfd so that waits are plain polls. PrimeiraLinha uses up the pipe in
 * one go. EsperarFim polls the pidfd. Parar terminates the child, reaps it and closes every
 * descriptor; it also resets FPid, so a second call, such as the one the destructor makes, returns
 * -1 at once.
 */
#include "tests/support/Processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

// The current environment, handed to the child unchanged.
extern char** environ;

namespace quorel::teste {

namespace {

std::runtime_error ErroSistema(const std::string& oque, int erro) {
  return std::runtime_error(oque + ": " + std::strerror(erro));
}

// Waits up to `limite` for fd to become readable; false on time-out.
bool Pronto(int fd, std::chrono::milliseconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  for (;;) {
    // The remaining time is recomputed on each pass, so a poll interrupted by a signal waits only
    // for what is left. A negative remainder is clamped to 0, which makes poll return at once.
    const auto falta =
        std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(std::max<long long>(0, falta.count())));
    if (n > 0) return true;
    // EINTR retries. A time-out, or any other poll error, is reported as not ready.
    if (n == 0 || errno != EINTR) return false;
  }
}

}  // namespace

TProcesso::TProcesso(std::vector<std::string> argv, bool LerSaida) {
  int tubo[2] = {-1, -1};
  // O_CLOEXEC keeps both ends of the pipe out of the child. The dup2 below still gives the child
  // the write end as its stdout, because a descriptor made by dup2 is inheritable.
  if (LerSaida && pipe2(tubo, O_CLOEXEC) != 0) throw ErroSistema("pipe", errno);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  if (LerSaida) posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
  std::vector<char*> args;
  // argv is this object's own copy, so the data() pointers of its strings stay valid, and writable
  // as posix_spawn's signature requires, for the whole call.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  // args[0] is used as a path, since posix_spawn does not search PATH.
  const int erro = posix_spawn(&FPid, args[0], &acoes, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  // The parent drops its copy of the write end so that the read end sees end of file once the
  // child closes its output.
  if (LerSaida) close(tubo[1]);
  if (erro != 0) {
    if (LerSaida) close(tubo[0]);
    FPid = -1;
    throw ErroSistema("não foi possível iniciar " + argv[0], erro);
  }
  // Stays -1 when the output is not captured.
  FSaida = tubo[0];
  // Through syscall: the C library of Debian 12 declares pidfd_open without C linkage for C++.
  FPidFd = static_cast<int>(syscall(SYS_pidfd_open, FPid, 0));
  if (FPidFd < 0) {
    const int e = errno;
    // Without a pidfd the process is stopped and reaped before the error leaves, so no child
    // outlives the failed constructor.
    Parar();
    throw ErroSistema("pidfd_open", e);
  }
}

TProcesso::~TProcesso() {
  Parar();
}

std::string TProcesso::PrimeiraLinha(std::chrono::milliseconds limite) {
  std::string linha;
  const auto fim = std::chrono::steady_clock::now() + limite;
  bool inteira = false;
  while (FSaida >= 0 && !inteira) {
    const auto falta =
        std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
    if (falta.count() <= 0 || !Pronto(FSaida, falta)) break;
    char c = 0;
    // Reads one byte at a time, so nothing after the line end is taken out of the pipe.
    const ssize_t n = read(FSaida, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // End of file or a read error leaves the line unfinished, and an unfinished line returns
    // empty.
    if (n <= 0) break;
    inteira = c == '\n';
    if (!inteira) linha += c;
  }
  // The pipe is closed whatever happened, so only one line can ever be read and a later call
  // returns empty.
  if (FSaida >= 0) close(FSaida), FSaida = -1;
  return inteira ? linha : std::string();
}

bool TProcesso::EsperarFim(std::chrono::milliseconds limite) {
  // Without a pidfd there is nothing to wait on, so the end is reported at once.
  return FPidFd < 0 || Pronto(FPidFd, limite);
}

int TProcesso::Parar() {
  if (FPid <= 0) return -1;
  kill(FPid, SIGTERM);
  // SIGTERM gets 10 s of grace before SIGKILL.
  if (!EsperarFim(std::chrono::seconds(10))) kill(FPid, SIGKILL);
  int status = 0;
  // waitpid reaps the child and is retried when a signal interrupts it.
  while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
  }
  FPid = -1;
  if (FPidFd >= 0) close(FPidFd), FPidFd = -1;
  if (FSaida >= 0) close(FSaida), FSaida = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quorel::teste
