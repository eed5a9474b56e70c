#include "cli/ComandoAoMudar.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "xml/Descritor.h"
#include "xml/Texto.h"
#include "xml/TextoVisivel.h"

extern char** environ;

namespace quorel::cli {

namespace {

constexpr std::size_t kMaxXMotivo = 1024;

int EstadoDe(int st) {
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// Owns the spawn attributes and file actions for one call.
struct TPreparoSpawn {
  posix_spawn_file_actions_t Acoes{};
  posix_spawnattr_t Atributos{};
  bool Ok = false;
  TPreparoSpawn() {
    if (posix_spawn_file_actions_init(&Acoes) != 0) return;
    if (posix_spawnattr_init(&Atributos) != 0) {
      posix_spawn_file_actions_destroy(&Acoes);
      return;
    }
    Ok = posix_spawn_file_actions_addopen(&Acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
         posix_spawn_file_actions_adddup2(&Acoes, STDERR_FILENO, STDOUT_FILENO) == 0 &&
         posix_spawnattr_setflags(&Atributos, POSIX_SPAWN_SETPGROUP) == 0 &&
         posix_spawnattr_setpgroup(&Atributos, 0) == 0;  // its own group, to stop all it started
  }
  ~TPreparoSpawn() {
    posix_spawn_file_actions_destroy(&Acoes);
    posix_spawnattr_destroy(&Atributos);
  }
  TPreparoSpawn(const TPreparoSpawn&) = delete;
  TPreparoSpawn& operator=(const TPreparoSpawn&) = delete;
};

int EsperarFilho(pid_t pid) {
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return EstadoDe(st);
}

}  // namespace

std::vector<std::string> AmbienteDaMudanca(const historico::TMudanca& m) {
  const std::string motivo(CortarEmBytes(TextoVisivel(m.xMotivo), kMaxXMotivo));
  return {"QUOREL_UF=" + m.UF,
          "QUOREL_FAMILIA=" + std::string(NomeFamilia(m.Familia)),
          "QUOREL_AMBIENTE=" + std::string(NomeAmbiente(m.Ambiente)),
          "QUOREL_DESFECHO_ANTERIOR=" + std::string(NomeDesfecho(m.DesfechoAnterior)),
          "QUOREL_DESFECHO=" + std::string(NomeDesfecho(m.Desfecho)),
          std::string("QUOREL_EM_OPERACAO=") + (m.EmOperacao ? "1" : "0"),
          "QUOREL_CSTAT=" + (m.cStat ? std::to_string(*m.cStat) : std::string()),
          "QUOREL_XMOTIVO=" + motivo};
}

int RodarAoMudar(const std::string& comando, const std::vector<std::string>& extra,
                 std::chrono::milliseconds limite) {
  std::vector<std::string> nomes;
  for (const std::string& e : extra) nomes.push_back(e.substr(0, e.find('=') + 1));
  std::vector<char*> ambiente;
  for (char** e = environ; e && *e; ++e) {
    bool substituida = false;
    for (const std::string& n : nomes) substituida = substituida || std::string_view(*e).rfind(n, 0) == 0;
    if (!substituida) ambiente.push_back(*e);
  }
  for (const std::string& e : extra) ambiente.push_back(const_cast<char*>(e.c_str()));
  ambiente.push_back(nullptr);
  const char* argv[] = {"/bin/sh", "-c", comando.c_str(), nullptr};

  TPreparoSpawn preparo;
  if (!preparo.Ok) return -1;
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &preparo.Acoes, &preparo.Atributos, const_cast<char**>(argv),
                  ambiente.data()) != 0)
    return -1;
  const TDescritor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (pidfd.Fd() < 0) return EsperarFilho(pid);  // a kernel without pidfd: the wait has no bound
  pollfd p{pidfd.Fd(), POLLIN, 0};
  int r;
  while ((r = ::poll(&p, 1, static_cast<int>(limite.count()))) < 0 && errno == EINTR) {
  }
  if (r == 0) ::kill(-pid, SIGKILL);  // too long: the command and whatever it started
  return EsperarFilho(pid);
}

}  // namespace quorel::cli
