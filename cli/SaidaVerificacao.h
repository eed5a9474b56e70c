#pragma once
// How quorel-status shows one verification: the six rows as a table (coloured on a terminal), or
// one JSON object with every field of each check.

#include <nlohmann/json.hpp>
#include <string>

#include "verificacao/TResultadoEtapa.h"
#include "xml/Codigos.h"

namespace quorel::cli {

// ANSI colours of the chain's outcomes; nothing when Cores is false.
struct TPaleta {
  bool Cores = false;
  std::string Icone(int icone) const;  // a coloured mark for an image-list index
  std::string Texto(std::uint32_t cor, const std::string& texto) const;  // text in a row colour
  std::string Negrito(const std::string& texto) const;
};

// "●"/"?"-style mark for an icon index, without colour.
const char* MarcaIcone(int icone);

// Every text that may come from a server is shown visibly (see TextoVisivel): nothing raw reaches
// the terminal.
std::string TabelaVerificacao(const TRelatorioVerificacao& r, const TPaleta& p);

// The JSON text of j, indented by recuo (-1: one line). Texts that are not UTF-8 (a server's bytes)
// are repaired first, read as Windows-1252, so writing never fails; control characters come out
// escaped as JSON escapes them.
std::string TextoJson(nlohmann::json j, int recuo);

nlohmann::json JsonRetorno(const TRetornoStatus& r);
nlohmann::json JsonDiagnostico(const TDiagnostico& d);
// What the server proved (null when no TLS handshake reached its certificate).
nlohmann::json JsonServidor(const TConfiancaServidor& s);
nlohmann::json JsonLinha(const TResultadoEtapa& l);
nlohmann::json JsonVerificacao(const TRelatorioVerificacao& r, TdoxTipoAmbiente ambiente);

// ISO 8601 local date-time with the machine's UTC offset ("2026-12-12T10:00:00-03:00"); empty for an
// empty date.
std::string DataHoraISO(TDataHora t);

}  // namespace quorel::cli
