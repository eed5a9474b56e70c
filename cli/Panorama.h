#pragma once
// The all-UF panorama on the command line: the engine (verificacao/TPanorama) runs the rounds; this
// prints each as a 27 × 4 matrix or as JSON and gives the exit code.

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
nlohmann::json JsonPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o);
// 0 every cell in operation, 1 otherwise.
int CodigoSaidaPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o);

// Runs the panorama once, or every o.IntervaloSeg seconds (o.Rodadas rounds, or forever).
int ExecutarPanorama(const TOpcoesLinha& o, std::ostream& saida);

}  // namespace quorel::cli
