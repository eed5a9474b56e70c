#pragma once
// The history report: per UF × family over a window, the availability (share of checks answered
// with cStat 107), the call duration's median and 95th percentile, and the outages (runs of
// consecutive checks not in operation) with their first and last failed check and reasons.

#include <cstdint>
#include <string>
#include <vector>

#include "historico/THistorico.h"

namespace quorel::historico {

// Reasons kept per outage; the rest are counted, not listed.
inline constexpr std::size_t kMaxMotivosQueda = 5;

struct TQueda {
  std::int64_t InicioMs = 0;  // first failed check
  std::int64_t FimMs = 0;     // last failed check
  std::int64_t Checagens = 0;
  bool EmAndamento = false;          // the window's last check was still failing
  std::vector<std::string> Motivos;  // distinct, in order of appearance ("cStat 108: ...", "tls: ...")
};

struct TResumoServico {
  std::string UF;
  TFamiliaStatus Familia = TFamiliaStatus::fsNFe;
  std::int64_t Checagens = 0;   // checks counted (a UF without the service counts none)
  std::int64_t EmOperacao = 0;  // of them, answered with cStat 107
  std::int64_t Chamadas = 0;    // of them, with a call made (the latency figures' sample)
  double Disponibilidade = 0;   // EmOperacao / Checagens, 0..1
  std::int64_t P50Ms = 0;
  std::int64_t P95Ms = 0;
  std::vector<TQueda> Quedas;
};

// Nearest-rank percentile (0 < p ≤ 1) of the values, which it reorders; 0 for none.
std::int64_t Percentil(std::vector<std::int64_t>& valores, double p);

// One summary per UF × family with checks in the filter's window, ordered by UF then family.
// Raises EHistorico.
std::vector<TResumoServico> ResumirHistorico(THistorico& h, const TFiltroHistorico& f);

}  // namespace quorel::historico
