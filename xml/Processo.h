#pragma once
// A child program, owned from posix_spawn until it is reaped. It starts in a process group of its own
// (stopping it stops whatever it started), with stdin from /dev/null, no descriptor of ours but the
// three standard ones, an empty signal mask and default signal actions whatever this process uses,
// and the environment given or this process's. Its end is awaited through a pidfd, always with a
// deadline; one that must stop gets SIGTERM on its group, then SIGKILL after a grace. Output asked
// for comes through pipes of its own, kept up to a bound (the rest is read and dropped, so the child
// never blocks on a full pipe); a background child still holding a pipe never delays the end.
//
// Every system call is checked: a failure raises EProcesso naming the step, with the system's text,
// and leaves no child and no descriptor behind.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "xml/Descritor.h"
#include "xml/Excecoes.h"

namespace quorel {

class EProcesso : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

// Where a standard stream of the child goes.
enum class TDestinoSaida {
  dsHerdada,     // this process's own
  dsDescartada,  // /dev/null
  dsCapturada,   // a pipe this object reads, up to LimiteCaptura
  dsArquivo,     // appended to a file (made 0600 when new)
  dsNaSaida,     // stderr only: wherever stdout goes, one stream in one order
};

struct TOpcoesProcesso {
  std::vector<std::string> Argv{};  // Argv[0] is a path: no PATH search
  // "NOME=valor" lines; none: this process's environment.
  std::optional<std::vector<std::string>> Ambiente{};
  TDestinoSaida Saida = TDestinoSaida::dsHerdada;
  TDestinoSaida Erros = TDestinoSaida::dsHerdada;
  std::string ArquivoSaida{}, ArquivoErros{};         // with dsArquivo
  std::size_t LimiteCaptura = std::size_t{64} << 10;  // per captured stream
};

class TProcesso {
 public:
  // Between SIGTERM and SIGKILL when a child is stopped.
  static constexpr std::chrono::milliseconds kGraca{2000};

  // Starts the program. Raises EProcesso ("Não foi possível executar <programa>: <passo>: <texto>")
  // when a step fails, the program's own absence or refusal included.
  explicit TProcesso(TOpcoesProcesso Opcoes);
  // Stops the child when it still runs (Parar). Never raises.
  ~TProcesso();
  TProcesso(const TProcesso&) = delete;
  TProcesso& operator=(const TProcesso&) = delete;

  // The child's id, also its process group's; -1 once it has been reaped.
  pid_t Pid() const;

  // Waits up to `limite` for the end, reading the captured output meanwhile. The exit status (the
  // exit code, or 128 + the signal that ended it) once ended; nullopt while it still runs. Raises
  // EProcesso when waiting fails.
  std::optional<int> Esperar(std::chrono::milliseconds limite);
  // Waits up to `limite`, then stops the child (Parar); the exit status either way. Raises as Esperar.
  int EsperarOuParar(std::chrono::milliseconds limite, std::chrono::milliseconds graca = kGraca);
  // SIGTERM to the group, SIGKILL after `graca`, and the exit status; the status at once when it had
  // already ended; -1 when even SIGKILL did not end it within a few seconds. Raises as Esperar.
  int Parar(std::chrono::milliseconds graca = kGraca);
  // Sends `sinal` to the child's group unless the child was reaped (the group's id cannot belong to
  // another process until then); false when it was. Safe from another thread while one waits.
  // Never raises.
  bool Sinalizar(int sinal) noexcept;
  // The signal that ended the child, if one did.
  std::optional<int> SinalFinal() const;

  // What the child wrote to captured streams so far, up to the bound, and whether more was dropped.
  const std::string& Saida() const { return FSaida.Texto; }
  const std::string& Erros() const { return FErros.Texto; }
  bool SaidaCortada() const { return FSaida.Cortada; }
  bool ErrosCortados() const { return FErros.Cortada; }
  // The next whole line of the captured stdout, without its line end, taken out of Saida; nullopt
  // when none came within `limite` or the stream ended first. Raises EProcesso when reading fails.
  std::optional<std::string> LerLinha(std::chrono::milliseconds limite);
  // Stops reading: the captured pipes are closed, and the child's next write to them fails.
  void FecharCaptura() noexcept;

 private:
  struct TCaptura {
    TDescritor Tubo;
    std::string Texto;
    bool Cortada = false;
  };
  using TRelogio = std::chrono::steady_clock;

  // Polls the pidfd and the captured pipes until the child ends (true) or `fim` passes (false).
  bool Aguardar(TRelogio::time_point fim, bool SoAteUmaLinha);
  void Ler(TCaptura& c);
  void Colher();
  [[noreturn]] void Falha(const char* passo, int erro) const;

  std::string FPrograma;
  std::size_t FLimite;
  mutable std::mutex FTrava;  // FPid against Sinalizar from another thread
  pid_t FPid = -1;
  std::optional<int> FEstado;  // the raw wait status, once reaped
  TDescritor FPidFd;
  TCaptura FSaida, FErros;
};

}  // namespace quorel
