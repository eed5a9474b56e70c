/*
 * Wraps a TProcesso whose output goes to a file and exposes a bounded wait, a liveness check and a
 * stop. Rodar starts a temporary one, waits for it, and the temporary is destroyed on return.
 */
#include "cli/ProcessoFilho.h"

namespace quorel::cli {

TProcessoFilho::TProcessoFilho(const std::vector<std::string>& argv, const std::string& ArquivoSaida,
                               const std::string& ArquivoErros)
    : FProcesso({.Argv = argv,
                 .Saida = TDestinoSaida::dsArquivo,
                 .Erros = ArquivoErros.empty() ? TDestinoSaida::dsNaSaida : TDestinoSaida::dsArquivo,
                 .ArquivoSaida = ArquivoSaida,
                 .ArquivoErros = ArquivoErros}) {}

int TProcessoFilho::Esperar(std::chrono::milliseconds limite) {
  return FProcesso.EsperarOuParar(limite);
}

bool TProcessoFilho::Vivo() {
  // A zero wait only polls: Esperar returning false means the program has not ended.
  return !FProcesso.Esperar(std::chrono::milliseconds(0));
}

void TProcessoFilho::Parar() {
  FProcesso.Parar();
}

int Rodar(const std::vector<std::string>& argv, const std::string& ArquivoSaida,
          std::chrono::milliseconds limite) {
  return TProcessoFilho(argv, ArquivoSaida).Esperar(limite);
}

}  // namespace quorel::cli
