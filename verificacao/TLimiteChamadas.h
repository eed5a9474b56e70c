#pragma once
// The authorities' rate rules for repeated status checks: at most one status call per endpoint
// and certificate every 3 minutes, and none for an hour after the service answered cStat 656
// (consumo indevido). Keyed by endpoint URL and certificate; times are passed in, so the rule can
// be driven without waiting.

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace quorel {

class TLimiteChamadas {
 public:
  using TRelogio = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kIntervaloMinimo{180};
  static constexpr std::chrono::seconds kEsperaApos656{3600};

  enum class TMotivo { mcNenhum, mcIntervaloMinimo, mcConsumoIndevido };

  struct TEspera {
    TMotivo Motivo = TMotivo::mcNenhum;
    TRelogio::time_point Ate{};
  };

  // Whether a call may go out now; when not, until when and why.
  TEspera Consultar(const std::string& URL, const std::string& Certificado, TRelogio::time_point agora) const;
  // A call went out at `agora` and was answered with cStat (0 when there was no answer).
  void Registrar(const std::string& URL, const std::string& Certificado, TRelogio::time_point agora,
                 int cStat);

 private:
  std::map<std::string, TEspera> FProximas;
};

// "intervalo-minimo", "cstat-656", "" for none.
const char* NomeMotivo(TLimiteChamadas::TMotivo m);

}  // namespace quorel
