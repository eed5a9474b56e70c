#pragma once
// The program alone (no command word): one UF through the verification chain, the panorama of the
// 27 UFs (cli/Panorama.h) or the watch, with the exit code the outcome gives. Output goes to the
// stream given; nothing is written when the run ends with code 2.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cli/Comando.h"
#include "cli/OpcoesLinha.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel::cli {

// 0 every selected service in operation (internet online, certificate valid), 1 some service not
// in operation, in contingency or unreachable, 2 the check itself could not be made.
inline constexpr int kSaidaOk = 0;
inline constexpr int kSaidaServicos = 1;
inline constexpr int kSaidaErro = 2;

// The exit code of a finished run. A run that ended on the certificate, or on a call that failed
// on this machine (settings, saving, schema, proxy) before reaching the SEFAZ, could not check
// anything: it raises EArgumento with the chain's message.
// ComProxy: the calls went through a proxy.
int CodigoSaida(const TRelatorioVerificacao& r, bool ComProxy);

// Runs the chain for o.UF with the calls at once and prints the table or the JSON.
int ExecutarUmaUF(const TOpcoesLinha& o, std::ostream& saida);

// Colours only when asked (--cores), or when left to auto on a terminal, unless the user's environment
// says otherwise: NO_COLOR set and not empty, or TERM=dumb.
bool UsarCores(const TOpcoesLinha& o);
// The auto rule, from the facts: stdout is a terminal, NO_COLOR's and TERM's values (null when unset).
// Never raises.
bool CoresAutomaticas(bool terminal, const char* noColor, const char* term) noexcept;

// The program's options as read: the typed ones, and the texts Concluir reads into them.
struct TOpcoesPrograma {
  TOpcoesLinha Opcoes;
  std::string UF, Ambiente = "producao", Cores;
  std::vector<std::string> Familias;
  bool TodasFamilias = false;
};

// Declares the program's own options. Never raises.
void DeclararOpcoesPrograma(CLI::App& app, TOpcoesPrograma& p);
// Reads the texts into p.Opcoes and checks them together. Raises EArgumento.
void ConcluirOpcoesPrograma(TOpcoesPrograma& p);

// Runs `rodar` while request and reply files reach the disk off the calls' path; its code once they
// are all written (and, after a signal, never: the process ends by it).
int ExecutarGravandoLogs(std::ostream& saida, const std::function<int()>& rodar);

// The program alone: one UF, or the panorama with --todas-ufs, once or in a loop.
class TComandoStatus : public TComando {
 public:
  static std::unique_ptr<TComando> Criar(CLI::App& app, const std::shared_ptr<TOpcoesPrograma>& programa);
  explicit TComandoStatus(std::shared_ptr<TOpcoesPrograma> programa) : FPrograma(std::move(programa)) {}

  void Concluir() override;
  int Executar(std::ostream& saida) override;
  const TOpcoesLinha& Opcoes() const { return FPrograma->Opcoes; }

 private:
  std::shared_ptr<TOpcoesPrograma> FPrograma;
};

}  // namespace quorel::cli
