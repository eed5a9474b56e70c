/*
 * Runs a program as a child through posix_spawn and follows it until it ends. The constructor
 * sends stdin to /dev/null and each output to a pipe, a file, /dev/null or the parent's own. It
 * also puts the child in its own process group and opens a pidfd for it. Aguardar polls the pidfd
 * together with the non-blocking pipe ends, Ler drains the pipes into size-capped buffers, and
 * Colher reaps the child, then Esperar, Parar and LerLinha build on these. FPid and FEstado are
 * shared with Sinalizar, Pid and SinalFinal under FTrava.
 */
#include "xml/Processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quorel {

namespace {

using TRelogio = std::chrono::steady_clock;

// After SIGKILL only a process stuck in the kernel still runs; it is left unreaped after this.
constexpr std::chrono::seconds kLimiteAposKill{5};

[[noreturn]] void Raise(const std::string& prefixo, const char* passo, int erro) {
  throw EProcesso(prefixo + ": " + passo + ": " + std::strerror(erro));
}

// posix_spawn's file actions and attributes, destroyed with their owner.
class TPreparo {
 public:
  explicit TPreparo(const std::string& prefixo) : FPrefixo(prefixo) {
    Checar("posix_spawn_file_actions_init", posix_spawn_file_actions_init(&FAcoes));
    if (const int e = posix_spawnattr_init(&FAtributos); e != 0) {
      posix_spawn_file_actions_destroy(&FAcoes);
      Raise(FPrefixo, "posix_spawnattr_init", e);
    }
  }
  ~TPreparo() {
    posix_spawnattr_destroy(&FAtributos);
    posix_spawn_file_actions_destroy(&FAcoes);
  }
  TPreparo(const TPreparo&) = delete;
  TPreparo& operator=(const TPreparo&) = delete;

  void Checar(const char* passo, int erro) const {
    if (erro != 0) Raise(FPrefixo, passo, erro);
  }
  void Abrir(int fd, const char* caminho, int modo) {
    // Never O_CLOEXEC: the file may open straight onto fd.
    Checar("posix_spawn_file_actions_addopen",
           posix_spawn_file_actions_addopen(&FAcoes, fd, caminho, modo, 0600));
  }
  void Duplicar(int de, int para) {
    Checar("posix_spawn_file_actions_adddup2", posix_spawn_file_actions_adddup2(&FAcoes, de, para));
  }
  void FecharAcimaDe(int fd) {
    Checar("posix_spawn_file_actions_addclosefrom_np", posix_spawn_file_actions_addclosefrom_np(&FAcoes, fd));
  }
  // Its own process group, an empty signal mask and default actions for every signal.
  void Isolar() {
    // SIGKILL and SIGSTOP cannot have their action changed, so they are left out of the set that
    // is reset to default.
    sigset_t vazio, todos;
    sigemptyset(&vazio);
    sigfillset(&todos);
    sigdelset(&todos, SIGKILL);
    sigdelset(&todos, SIGSTOP);
    Checar("posix_spawnattr_setflags",
           posix_spawnattr_setflags(&FAtributos,
                                    POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    // Group id 0 makes the child's pid its group id, so kill(-pid) reaches both the child and
    // anything it starts in the same group.
    Checar("posix_spawnattr_setpgroup", posix_spawnattr_setpgroup(&FAtributos, 0));
    Checar("posix_spawnattr_setsigmask", posix_spawnattr_setsigmask(&FAtributos, &vazio));
    Checar("posix_spawnattr_setsigdefault", posix_spawnattr_setsigdefault(&FAtributos, &todos));
  }

  const posix_spawn_file_actions_t* Acoes() const { return &FAcoes; }
  const posix_spawnattr_t* Atributos() const { return &FAtributos; }

 private:
  // This is a reference, so the prefixo string passed to the constructor must outlive the object,
  // as it does in TProcesso's constructor.
  const std::string& FPrefixo;
  posix_spawn_file_actions_t FAcoes{};
  posix_spawnattr_t FAtributos{};
};

// Returns a shell-style code: the exit status, or 128 plus the signal number, so SIGKILL gives
// 137. Returns -1 when there is no status.
int CodigoDe(std::optional<int> estado) {
  if (!estado) return -1;
  if (WIFEXITED(*estado)) return WEXITSTATUS(*estado);
  if (WIFSIGNALED(*estado)) return 128 + WTERMSIG(*estado);
  return -1;
}

int MsAte(TRelogio::time_point fim) {
  // Rounds up so that 0.3 ms left waits 1 ms instead of polling with 0 and spinning. A passed
  // deadline clamps to 0 and a far one to INT_MAX.
  const auto falta = std::chrono::ceil<std::chrono::milliseconds>(fim - TRelogio::now()).count();
  return static_cast<int>(std::clamp<long long>(falta, 0, INT_MAX));
}

TRelogio::time_point Daqui(std::chrono::milliseconds limite) {
  const auto agora = TRelogio::now();
  return limite >= TRelogio::time_point::max() - agora ? TRelogio::time_point::max() : agora + limite;
}

}  // namespace

TProcesso::TProcesso(TOpcoesProcesso o) : FLimite(o.LimiteCaptura) {
  if (o.Argv.empty() || o.Argv[0].empty()) throw std::invalid_argument("TProcesso: nenhum programa");
  if (o.Saida == TDestinoSaida::dsNaSaida)
    throw std::invalid_argument("TProcesso: dsNaSaida é só para Erros");
  FPrograma = o.Argv[0];
  const std::string prefixo = "Não foi possível executar " + FPrograma;

  // Our ends are read without blocking; the child's stay blocking, as any program expects.
  TDescritor escrita[2];
  TCaptura* capturas[2] = {&FSaida, &FErros};
  const TDestinoSaida destinos[2] = {o.Saida, o.Erros};
  for (int i = 0; i < 2; ++i) {
    if (destinos[i] != TDestinoSaida::dsCapturada) continue;
    int tubo[2];
    // O_CLOEXEC keeps both ends out of the child, except where dup2 copies a write end onto fd 1
    // or 2. The local write ends close when the constructor returns, leaving the child as the only
    // writer, so end-of-file arrives when it finishes.
    if (::pipe2(tubo, O_CLOEXEC) != 0) Raise(prefixo, "pipe2", errno);
    capturas[i]->Tubo = TDescritor(tubo[0]);
    escrita[i] = TDescritor(tubo[1]);
    if (::fcntl(tubo[0], F_SETFL, O_NONBLOCK) != 0) Raise(prefixo, "fcntl", errno);
  }

  TPreparo p(prefixo);
  p.Abrir(STDIN_FILENO, "/dev/null", O_RDONLY);
  const std::string* arquivos[2] = {&o.ArquivoSaida, &o.ArquivoErros};
  for (int i = 0; i < 2; ++i) {
    const int fd = i == 0 ? STDOUT_FILENO : STDERR_FILENO;
    switch (destinos[i]) {
      case TDestinoSaida::dsHerdada:
        break;
      case TDestinoSaida::dsDescartada:
        p.Abrir(fd, "/dev/null", O_WRONLY);
        break;
      case TDestinoSaida::dsCapturada:
        p.Duplicar(escrita[i].Fd(), fd);
        break;
      case TDestinoSaida::dsArquivo:
        p.Abrir(fd, arquivos[i]->c_str(), O_WRONLY | O_CREAT | O_APPEND);
        break;
      case TDestinoSaida::dsNaSaida:
        // dsNaSaida copies the child's stdout, already set up on the first pass, onto stderr; this
        // is why it is refused for Saida.
        p.Duplicar(STDOUT_FILENO, fd);
        break;
    }
  }
  // Only descriptors 0, 1 and 2 reach the child, whatever the parent holds open without O_CLOEXEC.
  p.FecharAcimaDe(STDERR_FILENO + 1);
  p.Isolar();

  std::vector<char*> argv;
  for (std::string& a : o.Argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> ambiente;
  if (o.Ambiente) {
    for (std::string& e : *o.Ambiente) ambiente.push_back(e.data());
    ambiente.push_back(nullptr);
  }
  pid_t pid = -1;
  // posix_spawn takes argv[0] as a path and does not search PATH. argv and ambiente point into o's
  // strings, which live until the constructor returns.
  p.Checar("posix_spawn", ::posix_spawn(&pid, argv[0], p.Acoes(), p.Atributos(), argv.data(),
                                        o.Ambiente ? ambiente.data() : environ));
  // Through syscall: the C library of Debian 12 declares pidfd_open without C linkage for C++.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    const int e = errno;
    ::kill(-pid, SIGKILL);
    // The child is reaped before the exception is raised so that no zombie is left behind; EINTR
    // only causes a retry.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    Raise(prefixo, "pidfd_open", e);
  }
  FPidFd = TDescritor(pidfd);
  FPid = pid;
}

TProcesso::~TProcesso() {
  try {
    if (Pid() > 0) Parar();
  } catch (const std::exception&) {
    // the child is left to init; nothing else can be done from a destructor
  }
}

pid_t TProcesso::Pid() const {
  const std::lock_guard trava(FTrava);
  return FPid;
}

void TProcesso::Falha(const char* passo, int erro) const {
  Raise("Falha ao acompanhar " + FPrograma, passo, erro);
}

void TProcesso::Ler(TCaptura& c) {
  char bloco[16384];
  while (c.Tubo.Fd() >= 0) {
    const ssize_t n = ::read(c.Tubo.Fd(), bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0) Falha("read", errno);
    if (n == 0) {
      c.Tubo = TDescritor();
      return;
    }
    // At most FLimite bytes are kept, and the rest of each read is dropped while draining
    // continues, so the child never blocks on a full pipe. With FLimite 10, 8 bytes kept and 5
    // read, 2 are appended and Cortada is set.
    const std::size_t cabe = FLimite - std::min(FLimite, c.Texto.size());
    const auto lidos = static_cast<std::size_t>(n);
    c.Texto.append(bloco, std::min(cabe, lidos));
    if (lidos > cabe) c.Cortada = true;
  }
}

bool TProcesso::Aguardar(TRelogio::time_point fim, bool SoAteUmaLinha) {
  for (;;) {
    // In line mode, returns as soon as a full line is buffered or stdout has closed.
    if (SoAteUmaLinha && (FSaida.Texto.find('\n') != std::string::npos || FSaida.Tubo.Fd() < 0)) return false;
    pollfd fds[3] = {{FPidFd.Fd(), POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
    fds[1].fd = FSaida.Tubo.Fd();  // poll skips a negative descriptor
    fds[2].fd = FErros.Tubo.Fd();
    // The timeout is recomputed on each turn, so interruptions and reads do not push the deadline
    // back.
    const int r = ::poll(fds, 3, MsAte(fim));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) Falha("poll", errno);
    if (fds[1].revents) Ler(FSaida);
    if (fds[2].revents) Ler(FErros);
    // The pipes are drained before the exit is reported, so output written just before the end is
    // not left behind.
    if (fds[0].revents) return true;
    if (r == 0) return false;
  }
}

void TProcesso::Colher() {
  // What the child wrote before it ended is all in the pipes now; a background child of its own may
  // still hold them, and is not waited for.
  Ler(FSaida);
  Ler(FErros);
  FecharCaptura();
  int estado = 0;
  pid_t r;
  while ((r = ::waitpid(FPid, &estado, 0)) < 0 && errno == EINTR) {
  }
  // errno is saved before the lock is taken. FPid is cleared even when waitpid fails, so no later
  // call waits again.
  const int erro = errno;
  const std::lock_guard trava(FTrava);
  FPid = -1;
  if (r < 0) Falha("waitpid", erro);
  FEstado = estado;
}

std::optional<int> TProcesso::Esperar(std::chrono::milliseconds limite) {
  if (FPid <= 0) return CodigoDe(FEstado);
  if (!Aguardar(Daqui(limite), false)) return std::nullopt;
  Colher();
  return CodigoDe(FEstado);
}

int TProcesso::EsperarOuParar(std::chrono::milliseconds limite, std::chrono::milliseconds graca) {
  if (const std::optional<int> codigo = Esperar(limite)) return *codigo;
  return Parar(graca);
}

int TProcesso::Parar(std::chrono::milliseconds graca) {
  if (FPid <= 0) return CodigoDe(FEstado);
  Sinalizar(SIGTERM);
  if (const std::optional<int> codigo = Esperar(graca)) return *codigo;
  Sinalizar(SIGKILL);
  // Returns -1 when even SIGKILL does not end the child within kLimiteAposKill.
  return Esperar(kLimiteAposKill).value_or(-1);
}

bool TProcesso::Sinalizar(int sinal) noexcept {
  const std::lock_guard trava(FTrava);
  if (FPid <= 0) return false;
  ::kill(-FPid, sinal);
  // Signals the whole group. FPid is read under the same lock that Colher takes to clear it.
  return true;
}

std::optional<int> TProcesso::SinalFinal() const {
  const std::lock_guard trava(FTrava);
  if (!FEstado || !WIFSIGNALED(*FEstado)) return std::nullopt;
  return WTERMSIG(*FEstado);
}

std::optional<std::string> TProcesso::LerLinha(std::chrono::milliseconds limite) {
  const auto fim = Daqui(limite);
  for (;;) {
    const std::size_t p = FSaida.Texto.find('\n');
    if (p != std::string::npos) {
      std::string linha = FSaida.Texto.substr(0, p);
      FSaida.Texto.erase(0, p + 1);
      return linha;
    }
    // stdout has closed with no newline left, so any partial line stays in the buffer.
    if (FSaida.Tubo.Fd() < 0) return std::nullopt;
    if (Aguardar(fim, true)) {
      Ler(FSaida);  // ended: what it wrote is there, or never will be
      if (FSaida.Texto.find('\n') == std::string::npos) return std::nullopt;
    } else if (TRelogio::now() >= fim) {
      return std::nullopt;
    }
  }
}

void TProcesso::FecharCaptura() noexcept {
  FSaida.Tubo = TDescritor();
  FErros.Tubo = TDescritor();
}

}  // namespace quorel
