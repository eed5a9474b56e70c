#pragma once
// The picture of one UF's history, as data: per family, each check's time, call duration and whether
// it was in operation. The window's chart and the command line's SVG/PNG draw the same series.

#include <cstdint>
#include <string>
#include <vector>

#include "historico/THistorico.h"

namespace quorel::historico {

struct TPontoHistorico {
  std::int64_t MomentoMs = 0;
  std::int64_t DuracaoMs = 0;
  bool EmOperacao = false;
  bool Chamada = false;  // a call was made (no call: offline, expired certificate)
};

struct TSerieHistorico {
  TFamiliaStatus Familia = TFamiliaStatus::fsNFe;
  std::vector<TPontoHistorico> Pontos;
  std::size_t Falhas() const;
};

// One series per family with checks in the filter (in chain order); a UF without the service for a
// family has none for it. Raises EHistorico.
std::vector<TSerieHistorico> SeriesHistorico(THistorico& h, const TFiltroHistorico& f);

// The series as an SVG document (900 × 420): latency lines per family, failures marked with a red
// cross, time axis over [DesdeMs, AteMs]. Titulo is escaped; never raises for any data.
std::string GraficoSvg(const std::vector<TSerieHistorico>& Series, const std::string& Titulo,
                       std::int64_t DesdeMs, std::int64_t AteMs);

// The colour of a family's series, "#RRGGBB" (the same in the window and in the file).
const char* CorDaFamilia(TFamiliaStatus Familia) noexcept;

}  // namespace quorel::historico
