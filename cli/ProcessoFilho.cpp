#include "cli/ProcessoFilho.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quorel::cli {

TProcessoFilho::TProcessoFilho(const std::vector<std::string>& argv, const std::string& ArquivoSaida,
                               const std::string& ArquivoErros) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, ArquivoSaida.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  if (ArquivoErros.empty()) {
    posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, ArquivoErros.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const int erro = posix_spawn(&FPid, args[0], &acoes, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (erro != 0) {
    FPid = -1;
    throw std::runtime_error("Não foi possível executar " + argv[0] + ": " + std::strerror(erro));
  }
}

TProcessoFilho::~TProcessoFilho() {
  Parar();
}

namespace {

int Estado(int st) {
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

}  // namespace

int TProcessoFilho::Esperar() {
  if (FPid < 0) return FEstado;
  int st = 0;
  while (::waitpid(FPid, &st, 0) < 0 && errno == EINTR) {
  }
  FPid = -1;
  FEstado = Estado(st);
  return FEstado;
}

bool TProcessoFilho::Vivo() {
  if (FPid < 0) return false;
  int st = 0;
  if (::waitpid(FPid, &st, WNOHANG) == 0) return true;
  FPid = -1;
  FEstado = Estado(st);
  return false;
}

void TProcessoFilho::Parar() {
  if (FPid < 0) return;
  ::kill(FPid, SIGTERM);
  Esperar();
}

int Rodar(const std::vector<std::string>& argv, const std::string& ArquivoSaida) {
  TProcessoFilho p(argv, ArquivoSaida);
  return p.Esperar();
}

}  // namespace quorel::cli
