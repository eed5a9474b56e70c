#pragma once
// A program run with its output appended to files (xml/Processo.h does the work): the demo's helpers,
// and the programs the tests run. Stopped (its whole group) on destruction.

#include <chrono>
#include <string>
#include <vector>

#include "xml/Processo.h"

namespace quorel::cli {

// A run that has not ended after this is stopped.
inline constexpr std::chrono::minutes kLimiteProcessoFilho{10};

class TProcessoFilho {
 public:
  // Starts argv[0] (a path) with its output appended to ArquivoSaida, and its errors too unless
  // ArquivoErros names another file. Raises EProcesso when it cannot be started.
  TProcessoFilho(const std::vector<std::string>& argv, const std::string& ArquivoSaida,
                 const std::string& ArquivoErros = {});

  // Waits for the end, stopping the program once `limite` has passed; the exit status (128 + signal
  // when a signal ended it). Raises EProcesso when waiting fails.
  int Esperar(std::chrono::milliseconds limite = kLimiteProcessoFilho);
  // Whether it still runs, without waiting.
  bool Vivo();
  void Parar();

 private:
  TProcesso FProcesso;
};

// Runs to the end (or to `limite`, stopped then) and returns the exit status.
int Rodar(const std::vector<std::string>& argv, const std::string& ArquivoSaida,
          std::chrono::milliseconds limite = kLimiteProcessoFilho);

}  // namespace quorel::cli
