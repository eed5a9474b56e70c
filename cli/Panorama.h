#pragma once
// The all-UF panorama on the command line: the engine (verificacao/TPanorama) runs the rounds; this
// prints each as a 27 × 4 matrix or as JSON and gives the exit code (cli/Vigia.h runs them).

#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/OpcoesLinha.h"
#include "cli/Preparacao.h"
#include "verificacao/TPanorama.h"

namespace quorel::cli {

// The engine's options for these command-line options and this preparation.
TOpcoesPanorama OpcoesPanorama(const TOpcoesLinha& o, const TPreparo& p);

std::string MatrizPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o, bool cores);
// One round that began at `momento`.
nlohmann::json JsonPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o, TDataHora momento);
// 0 every cell in operation, 1 otherwise.
int CodigoSaidaPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o);

}  // namespace quorel::cli
