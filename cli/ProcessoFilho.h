#pragma once
// A child process started with posix_spawn and stopped (SIGTERM, then waited for) on destruction.

#include <sys/types.h>

#include <string>
#include <vector>

namespace quorel::cli {

class TProcessoFilho {
 public:
  // Starts argv[0] (a path) with its output appended to ArquivoSaida, and its errors too unless
  // ArquivoErros names another file.
  TProcessoFilho(const std::vector<std::string>& argv, const std::string& ArquivoSaida,
                 const std::string& ArquivoErros = {});
  ~TProcessoFilho();
  TProcessoFilho(const TProcessoFilho&) = delete;
  TProcessoFilho& operator=(const TProcessoFilho&) = delete;

  // Waits for the end; returns the exit status (128 + signal when killed), also when Vivo already
  // saw the end; -1 when the process never started.
  int Esperar();
  bool Vivo();
  void Parar();

 private:
  pid_t FPid = -1;
  int FEstado = -1;
};

// Runs to the end and returns the exit status.
int Rodar(const std::vector<std::string>& argv, const std::string& ArquivoSaida);

}  // namespace quorel::cli
