/*
 * When a signal arrives, the action registered by FAoSinal stops the run's token, then waits up to
 * kEsperaRodadaAoSinal for FEmRodada to clear. Each TRodada sets that flag under FTrava and clears
 * it at its end, notifying FMudou. Aguardar sleeps on the same condition.
 */
#include "cli/ParadaDaExecucao.h"

namespace quorel::cli {

TParadaDaExecucao::TParadaDaExecucao()
    : FAoSinal([this] {
        FFonte.request_stop();
        std::unique_lock l(FTrava);
        FMudou.wait_for(l, kEsperaRodadaAoSinal, [this] { return !FEmRodada; });
      }) {}

TParadaDaExecucao::TRodada::TRodada(TParadaDaExecucao& p) : FParada(p) {
  const std::lock_guard l(FParada.FTrava);
  FParada.FEmRodada = true;
}

TParadaDaExecucao::TRodada::~TRodada() {
  {
    const std::lock_guard l(FParada.FTrava);
    FParada.FEmRodada = false;
  }
  FParada.FMudou.notify_all();
}

void TParadaDaExecucao::Aguardar(std::chrono::steady_clock::time_point ate) {
  std::unique_lock l(FTrava);
  // The predicate never holds, so only the stop request or the deadline ends the wait.
  FMudou.wait_until(l, FFonte.get_token(), ate, [] { return false; });
}

}  // namespace quorel::cli
