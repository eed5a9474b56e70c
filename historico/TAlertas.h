#pragma once
// Tells, run after run, which services changed between in operation and not. The first state seen of a
// service is its baseline; a change alerts at once unless the service alerted less than the quiet
// period ago (10 minutes): a flapping service then alerts at most once per period, and when the
// period ends on a state other than the one last told, that state is told then, so the last word is
// never lost. The clock is injectable for tests.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "historico/TRegistroHistorico.h"

namespace quorel::historico {

inline constexpr std::chrono::minutes kSilencioAlertas{10};

struct TMudanca {
  std::string UF;
  TFamiliaStatus Familia = TFamiliaStatus::fsNFe;
  TdoxTipoAmbiente Ambiente = TdoxTipoAmbiente::taProducao;
  TDesfecho DesfechoAnterior = TDesfecho::deErro, Desfecho = TDesfecho::deErro;  // last told, now
  bool EmOperacao = false;                                                       // the new state
  std::optional<std::int64_t> cStat;
  std::string xMotivo;
};

class TAlertas {
 public:
  using TRelogio = std::function<std::chrono::steady_clock::time_point()>;

  explicit TAlertas(std::chrono::steady_clock::duration Silencio = kSilencioAlertas, TRelogio Relogio = {});

  // The changes to alert for in a run's rows. Rows of a UF without the service are ignored.
  std::vector<TMudanca> Comparar(const std::vector<TRegistroHistorico>& Registros);

 private:
  struct TEstado {
    bool EmOperacao = false;  // the state last told (or the baseline)
    TDesfecho Desfecho = TDesfecho::deErro;
    std::optional<std::chrono::steady_clock::time_point> UltimoAlerta;
  };

  std::chrono::steady_clock::duration FSilencio;
  TRelogio FRelogio;
  std::map<std::tuple<std::string, TFamiliaStatus, TdoxTipoAmbiente>, TEstado> FEstados;
};

}  // namespace quorel::historico
