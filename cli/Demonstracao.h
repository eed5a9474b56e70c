#pragma once
// quorel-status --demo: the whole product on this machine, offline. Builds a test PKI in a
// temporary folder (tools/mkpki.sh, found beside the executable or in the install's share/quorel),
// starts the local SEFAZ simulator (quorel-sefaz-sim, found beside the executable), writes a
// services INI that points every address of every family's table at it, points the internet probe at
// it, runs the one-UF verification and the panorama, prints both and stops the simulator.

#include <iosfwd>
#include <memory>
#include <string>

#include "cli/Comando.h"
#include "cli/ComandoStatus.h"
#include "cli/OpcoesLinha.h"

namespace quorel::cli {

// Every family's embedded service table with every https address moved to https://127.0.0.1:<porta>, paths
// kept.
std::string IniApontandoPara(int porta);

int ExecutarDemonstracao(const TOpcoesLinha& o, std::ostream& saida);

// --demo: the program's own options (UF, families, environment, output) shape the demo's runs.
class TComandoDemonstracao : public TComando {
 public:
  // Its flag is the table's; it declares nothing of its own.
  static std::unique_ptr<TComando> Criar(CLI::App&, const std::shared_ptr<TOpcoesPrograma>& programa) {
    return std::make_unique<TComandoDemonstracao>(programa);
  }
  explicit TComandoDemonstracao(std::shared_ptr<TOpcoesPrograma> programa) : FPrograma(std::move(programa)) {}

  void Concluir() override { ConcluirOpcoesPrograma(*FPrograma); }
  int Executar(std::ostream& saida) override;

 private:
  std::shared_ptr<TOpcoesPrograma> FPrograma;
};

}  // namespace quorel::cli
