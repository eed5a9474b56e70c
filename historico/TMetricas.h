#pragma once
// The Prometheus exposition of the latest checks: per UF × family × environment, whether the service
// is in operation, its last cStat, a histogram of call durations and the time of the last check; the
// certificate's days to expiry per serial number; whether the server was verified, once known.
// Fed with the same rows the history keeps, read by the metrics server and the textfile writer:
// reading never makes a call. Thread-safe.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "historico/TRegistroHistorico.h"

namespace quorel::historico {

// Upper bounds of the duration histogram's buckets, seconds (+Inf is implicit).
inline constexpr std::array<double, 9> kLimitesDuracao = {0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30};

class TMetricas {
 public:
  // The rows of a run (families not decided add nothing).
  void Registrar(const std::vector<TRegistroHistorico>& Registros);
  // The certificate of the run: its days to expiry (negative once expired).
  void RegistrarCertificado(const std::string& Serie, int DiasParaVencer);

  // The text format, version 0.0.4.
  std::string Texto() const;

 private:
  struct TServico {
    bool EmOperacao = false;
    std::int64_t cStat = 0;
    std::int64_t MomentoMs = 0;
    std::optional<bool> ServidorVerificado;
    std::array<std::uint64_t, kLimitesDuracao.size() + 1> Baldes{};  // per bucket, +Inf last
    std::uint64_t Contagem = 0;
    double Soma = 0;
  };
  using TChave = std::tuple<std::string, TFamiliaStatus, TdoxTipoAmbiente>;

  mutable std::mutex FTrava;
  std::map<TChave, TServico> FServicos;
  std::map<std::string, int> FCertificados;
};

// A label value as the text format writes it: backslash, double quote and line feed escaped.
std::string EscaparRotulo(std::string_view v);

}  // namespace quorel::historico
