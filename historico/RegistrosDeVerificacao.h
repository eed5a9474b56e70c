#pragma once
// The history rows of a run: one per service check that was decided in it (a call made, or no call
// because of contingency, an expired certificate or a UF without the service). Families left out,
// checks the chain never reached, checks that failed on this machine before anything was sent and
// panorama cells the rate rules held back add no row.

#include <cstdint>
#include <string>
#include <vector>

#include "historico/TRegistroHistorico.h"
#include "verificacao/TPanorama.h"
#include "verificacao/TResultadoEtapa.h"
#include "xml/Codigos.h"

namespace quorel::historico {

// Now, UTC milliseconds since 1970.
std::int64_t AgoraUtcMs();

std::vector<TRegistroHistorico> RegistrosDaVerificacao(const TRelatorioVerificacao& r,
                                                       TdoxTipoAmbiente Ambiente,
                                                       const std::string& SerieCertificado,
                                                       std::int64_t MomentoMs, TOrigemVerificacao Origem);

std::vector<TRegistroHistorico> RegistrosDoPanorama(const TResultadoPanorama& r, TdoxTipoAmbiente Ambiente,
                                                    std::int64_t MomentoMs, TOrigemVerificacao Origem);

}  // namespace quorel::historico
