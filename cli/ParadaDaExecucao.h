#pragma once
// What SIGINT/SIGTERM does to a run of quorel-status: the calls under way end at once (the stop token
// the run was given), and the process ends by the signal only once the round in progress has written
// what it writes (history, metrics, output) whole. Without InstalarParadaPorSinal nothing happens.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "cli/ParadaPorSinal.h"

namespace quorel::cli {

// How long a signal waits for a round to end: far beyond a stopped round's few milliseconds, short
// enough that a stuck disk never keeps the process alive.
inline constexpr std::chrono::seconds kEsperaRodadaAoSinal{10};

class TParadaDaExecucao {
 public:
  // Raises only for memory.
  TParadaDaExecucao();
  TParadaDaExecucao(const TParadaDaExecucao&) = delete;
  TParadaDaExecucao& operator=(const TParadaDaExecucao&) = delete;

  std::stop_token Token() const { return FFonte.get_token(); }
  bool Parada() const { return FFonte.stop_requested(); }

  // A round from its calls to its last written byte: a signal arriving meanwhile stops its calls
  // and waits for its end.
  class TRodada {
   public:
    explicit TRodada(TParadaDaExecucao& p);
    ~TRodada();
    TRodada(const TRodada&) = delete;
    TRodada& operator=(const TRodada&) = delete;

   private:
    TParadaDaExecucao& FParada;
  };

  // Waits until `ate`, or less when a signal stops the run. Never raises.
  void Aguardar(std::chrono::steady_clock::time_point ate);

 private:
  std::stop_source FFonte;
  std::mutex FTrava;
  std::condition_variable_any FMudou;
  bool FEmRodada = false;
  TAoSinal FAoSinal;  // last: its action uses the members above
};

}  // namespace quorel::cli
