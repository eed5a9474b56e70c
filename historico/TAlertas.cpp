/*
 * Turns each run's rows into alerts by comparing each service's state with the one last told,
 * keyed by UF, family and environment.
 */
#include "historico/TAlertas.h"

namespace quorel::historico {

TAlertas::TAlertas(std::chrono::steady_clock::duration Silencio, TRelogio Relogio)
    : FSilencio(Silencio), FRelogio(std::move(Relogio)) {}

std::vector<TMudanca> TAlertas::Comparar(const std::vector<TRegistroHistorico>& Registros) {
  const auto agora = FRelogio ? FRelogio() : std::chrono::steady_clock::now();
  std::vector<TMudanca> v;
  for (const TRegistroHistorico& r : Registros) {
    if (!r.ServicoExiste()) continue;
    const bool emOperacao = r.EmOperacao();
    // try_emplace inserts a default state only on a key's first sight; that first row sets the
    // baseline and never alerts.
    const auto [it, novo] = FEstados.try_emplace({r.UF, r.Familia, r.Ambiente});
    TEstado& e = it->second;
    if (novo) {
      e.EmOperacao = emOperacao, e.Desfecho = r.Desfecho;
      continue;
    }
    // The comparison is with the last state told, not the last seen, so a flip and a flip back
    // inside the quiet period stay silent.
    if (emOperacao == e.EmOperacao) continue;
    if (e.UltimoAlerta && agora - *e.UltimoAlerta < FSilencio) continue;  // told later if it holds
    v.push_back({r.UF, r.Familia, r.Ambiente, e.Desfecho, r.Desfecho, emOperacao, r.cStat, r.xMotivo});
    // Desfecho changes only when an alert is told, so DesfechoAnterior is the outcome as of the
    // previous alert.
    e.EmOperacao = emOperacao, e.Desfecho = r.Desfecho, e.UltimoAlerta = agora;
  }
  return v;
}

}  // namespace quorel::historico
