// The one process spawner: each step that can fail for real fails with its name and the system's text
// and leaves nothing behind; every wait is bounded (a child that hangs or ignores SIGTERM is stopped,
// output past the bound is dropped without blocking the child, a background child holding the pipes
// delays nothing); the child gets a group of its own, default signals, no descriptor of ours and the
// environment given.
#include "xml/Processo.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/support/Arquivos.h"
#include "tests/support/Erro.h"
#include "tests/support/Fifo.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel {
namespace {

using namespace std::chrono_literals;
using teste::Erro;

std::set<std::string> Descritores() {
  std::set<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) v.insert(e.path().filename());
  return v;
}

// Runs f in a forked child (for what changes the whole process: limits, SIGCHLD) and returns what it
// returned.
std::string NoFilho(const std::function<std::string()>& f) {
  int tubo[2];
  if (::pipe(tubo) != 0) return "pipe falhou";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tubo[0]);
    std::string r;
    try {
      r = f();
    } catch (const std::exception& e) {
      r = std::string("exceção: ") + e.what();
    }
    const ssize_t n = ::write(tubo[1], r.data(), r.size());
    ::_exit(n == static_cast<ssize_t>(r.size()) ? 0 : 1);
  }
  ::close(tubo[1]);
  std::string r;
  char b[512];
  ssize_t n;
  while ((n = ::read(tubo[0], b, sizeof b)) > 0 || (n < 0 && errno == EINTR)) r.append(b, n > 0 ? n : 0);
  ::close(tubo[0]);
  ::waitpid(pid, nullptr, 0);
  return r;
}

// Fills every descriptor below 16 and lowers the limit to 16, so that the next descriptor this process
// opens is refused; returns the fillers, to be closed once the limit is back.
std::vector<int> SemDescritoresLivres() {
  constexpr int kLimite = 16;
  std::vector<int> ocupados;
  int fd;
  while ((fd = ::dup(STDIN_FILENO)) >= 0 && fd < kLimite) ocupados.push_back(fd);
  if (fd >= 0) ::close(fd);
  rlimit r{};
  ::getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = kLimite;
  ::setrlimit(RLIMIT_NOFILE, &r);
  return ocupados;
}

// Whether this process has no unreaped child left.
bool SemFilhos() {
  return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

TEST(Processo, EachStepThatFailsSaysWhichWithTheSystemsTextAndLeavesNothingBehind) {
  teste::TPastaTemporaria pasta;
  const std::string semPermissao = pasta.Arquivo("nao-executavel");
  teste::GravarArquivo(semPermissao, "#!/bin/sh\n");
  ::chmod(semPermissao.c_str(), 0600);

  struct TCaso {
    const char* nome;
    TOpcoesProcesso opcoes;
    bool semDescritores;  // run in a child of the test, out of descriptors
    std::string esperado;
  };
  const TCaso casos[] = {
      {"program missing",
       {.Argv = {"/nao/existe"}},
       false,
       "Não foi possível executar /nao/existe: posix_spawn: No such file or directory"},
      {"program not executable",
       {.Argv = {semPermissao}},
       false,
       "Não foi possível executar " + semPermissao + ": posix_spawn: Permission denied"},
      {"output file in a missing folder",
       {.Argv = {"/bin/true"}, .Saida = TDestinoSaida::dsArquivo, .ArquivoSaida = "/nao/existe/saida.log"},
       false,
       "Não foi possível executar /bin/true: posix_spawn: No such file or directory"},
      {"no descriptor for the pipe",
       {.Argv = {"/bin/true"}, .Saida = TDestinoSaida::dsCapturada},
       true,
       "Não foi possível executar /bin/true: pipe2: Too many open files"},
      {"no descriptor for the pidfd (the child started is killed and reaped)",
       {.Argv = {"/bin/sleep", "30"}},
       true,
       "Não foi possível executar /bin/sleep: pidfd_open: Too many open files"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto cenario = [&c] {
      const std::set<std::string> antes = Descritores();
      rlimit limite{};
      ::getrlimit(RLIMIT_NOFILE, &limite);
      const std::vector<int> ocupados = c.semDescritores ? SemDescritoresLivres() : std::vector<int>{};
      std::string r = Erro([&] { TProcesso p(c.opcoes); });
      ::setrlimit(RLIMIT_NOFILE, &limite);
      for (int fd : ocupados) ::close(fd);
      if (Descritores() != antes) r += " (descritor deixado aberto)";
      if (!SemFilhos()) r += " (filho deixado)";
      return r;
    };
    EXPECT_EQ(c.semDescritores ? NoFilho(cenario) : cenario(), c.esperado);
  }
}

TEST(Processo, AWaitThatFailsRaisesWithTheSystemsText) {
  // With SIGCHLD ignored the kernel reaps the child itself, and waitpid has nothing to collect. The
  // child waits for a byte, so that it is still there when its pidfd is opened.
  teste::TPastaTemporaria pasta;
  teste::TFifo portao(pasta.Arquivo("portao"), true);
  const std::string r = NoFilho([&] {
    ::signal(SIGCHLD, SIG_IGN);
    TProcesso p({.Argv = {"/usr/bin/head", "-c1", portao.Caminho()}});
    portao.Escrever("x");
    return Erro([&] { p.Esperar(10s); });
  });
  EXPECT_EQ(r, "Falha ao acompanhar /usr/bin/head: waitpid: No child processes");
}

TEST(Processo, EveryWaitIsBounded) {
  struct TCaso {
    const char* nome;
    std::string script;
    int codigo;
  };
  const TCaso casos[] = {
      {"ends by itself", "exit 3", 3},
      {"hangs: SIGTERM at the deadline", "sleep 30", 128 + SIGTERM},
      {"ignores SIGTERM: SIGKILL after the grace", "trap '' TERM; sleep 30", 128 + SIGKILL},
  };
  for (const TCaso& c : casos) {
    TProcesso p({.Argv = {"/bin/sh", "-c", c.script}});
    EXPECT_EQ(p.EsperarOuParar(300ms, 300ms), c.codigo) << c.nome;
    EXPECT_EQ(p.Pid(), -1) << c.nome << ": reaped";
  }
  EXPECT_TRUE(SemFilhos());
}

TEST(Processo, StoppingReachesWhatTheChildStartedInItsGroup) {
  TProcesso p({.Argv = {"/bin/sh", "-c", "sleep 30 & echo $!; wait"}, .Saida = TDestinoSaida::dsCapturada});
  const std::optional<std::string> neto = p.LerLinha(10s);
  ASSERT_TRUE(neto);
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(*neto), 0));
  ASSERT_GE(pidfd, 0) << std::strerror(errno);
  EXPECT_EQ(p.Parar(), 128 + SIGTERM);
  pollfd f{pidfd, POLLIN, 0};
  EXPECT_EQ(::poll(&f, 1, 10000), 1) << "the grandchild outlived the stop";
  ::close(pidfd);
}

TEST(Processo, CapturedOutputIsBoundedAndABackgroundChildHoldingItDelaysNothing) {
  TProcesso cheio({.Argv = {"/bin/sh", "-c", "head -c 1000000 /dev/zero; echo fim >&2"},
                   .Saida = TDestinoSaida::dsCapturada,
                   .Erros = TDestinoSaida::dsCapturada,
                   .LimiteCaptura = 1000});
  EXPECT_EQ(cheio.Esperar(30s), 0) << "a child writing past the bound must not block";
  EXPECT_EQ(cheio.Saida(), std::string(1000, '\0'));
  EXPECT_TRUE(cheio.SaidaCortada());
  EXPECT_EQ(cheio.Erros(), "fim\n");
  EXPECT_FALSE(cheio.ErrosCortados());

  TProcesso segundoPlano({.Argv = {"/bin/sh", "-c", "sleep 30 & echo $!"},
                          .Saida = TDestinoSaida::dsCapturada,
                          .Erros = TDestinoSaida::dsNaSaida});
  const pid_t grupo = segundoPlano.Pid();
  EXPECT_EQ(segundoPlano.Esperar(30s), 0) << "waited for the background child's end of the pipe";
  EXPECT_FALSE(segundoPlano.Saida().empty());
  ::kill(-grupo, SIGKILL);  // the sleep, left in the group
}

TEST(Processo, TheChildGetsItsOwnGroupDefaultSignalsOnlyTheStandardDescriptorsAndTheEnvironmentGiven) {
  // What this process does with signals and descriptors must not reach the child.
  sigset_t termo, antes;
  sigemptyset(&termo);
  sigaddset(&termo, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &termo, &antes);
  const auto intAntes = ::signal(SIGINT, SIG_IGN);
  const int vazado = ::dup(STDERR_FILENO);  // not close-on-exec

  TProcesso sinais({.Argv = {"/bin/grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"},
                    .Saida = TDestinoSaida::dsCapturada});
  TProcesso p({.Argv = {"/bin/sh", "-c", "cut -d' ' -f5 /proc/$$/stat; ls /proc/$$/fd; echo \"$A|$HOME\""},
               .Ambiente = std::vector<std::string>{"A=1", "PATH=/usr/bin:/bin"},
               .Saida = TDestinoSaida::dsCapturada});
  const pid_t pid = p.Pid();
  EXPECT_EQ(sinais.Esperar(30s), 0);
  EXPECT_EQ(p.Esperar(30s), 0);
  ::close(vazado);
  ::signal(SIGINT, intAntes);
  ::pthread_sigmask(SIG_SETMASK, &antes, nullptr);

  // The C library's own two signals (32, 33) are its business: only the 31 ordinary ones are looked at.
  unsigned long long bloqueados = ~0ull, ignorados = ~0ull;
  ASSERT_EQ(std::sscanf(sinais.Saida().c_str(), "SigBlk: %llx SigIgn: %llx", &bloqueados, &ignorados), 2)
      << sinais.Saida();
  EXPECT_EQ(bloqueados, 0u) << sinais.Saida();
  EXPECT_EQ(ignorados & 0x7fffffffu, 0u) << sinais.Saida();
  EXPECT_EQ(p.Saida(), std::to_string(pid) + "\n0\n1\n2\n1|\n");
}

TEST(Processo, ALineIsReadWithABoundAndStdoutAndStderrStayApart) {
  TProcesso p({.Argv = {"/bin/sh", "-c", "echo porta 4321; echo erro >&2; sleep 30"},
               .Saida = TDestinoSaida::dsCapturada,
               .Erros = TDestinoSaida::dsCapturada});
  EXPECT_EQ(p.LerLinha(10s), "porta 4321");
  EXPECT_EQ(p.LerLinha(100ms), std::nullopt) << "nothing more within the bound";
  EXPECT_EQ(p.Parar(), 128 + SIGTERM);
  EXPECT_EQ(p.SinalFinal(), SIGTERM);
  EXPECT_EQ(p.Erros(), "erro\n");

  teste::TPastaTemporaria pasta;
  const std::string log = pasta.Arquivo("log");
  TProcesso arquivo({.Argv = {"/bin/sh", "-c", "echo um; echo dois >&2"},
                     .Saida = TDestinoSaida::dsArquivo,
                     .Erros = TDestinoSaida::dsNaSaida,
                     .ArquivoSaida = log});
  EXPECT_EQ(arquivo.Esperar(30s), 0);
  EXPECT_EQ(teste::LerArquivo(log), "um\ndois\n");
  struct stat st {};
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quorel
