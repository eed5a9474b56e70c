#pragma once
// How quorel-status shows one verification: its rows as a table (coloured on a terminal), or
// one JSON object with every field of each check.

#include <nlohmann/json.hpp>
#include <string>

#include "verificacao/TPanorama.h"
#include "verificacao/TResultadoEtapa.h"
#include "xml/Codigos.h"

namespace quorel::cli {

// How the terminal shows an outcome: a mark ("✔", "✘", "…", "?", or none) and the colours of the
// mark and of the text. Chosen here, from the outcome alone.
enum class TMarca : std::uint8_t { mNenhuma, mSucesso, mFalha, mAguardando, mContingencia };
enum class TTinta : std::uint8_t { tNenhuma, tVerde, tVermelho, tAzul };
struct TAspecto {
  TMarca Marca;
  TTinta Tinta;  // of the text
};
TAspecto AspectoDoDesfecho(TDesfecho d) noexcept;
TAspecto AspectoDaCelula(TEstadoCelula e) noexcept;

// ANSI colours of the outcomes; nothing when Cores is false.
struct TPaleta {
  bool Cores = false;
  std::string Marca(TMarca m) const;  // the mark in its colour
  std::string Texto(TTinta t, const std::string& texto) const;
  std::string Negrito(const std::string& texto) const;
};

// The mark's glyph, without colour; "" for none.
const char* TextoMarca(TMarca m) noexcept;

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
// The version of the JSON outputs' shape (docs/json.md), in each one's `formato`: a field removed or
// changed in meaning raises it, a field added does not.
inline constexpr int kFormatoJson = 1;

// One check that began at `momento`; a family outside the default set (TFamilia::Padrao) only when it was
// asked.
nlohmann::json JsonVerificacao(const TRelatorioVerificacao& r, TdoxTipoAmbiente ambiente, TDataHora momento);

// ISO 8601 local date-time with the machine's UTC offset ("2026-12-12T10:00:00-03:00"); empty for an
// empty date.
std::string DataHoraISO(TDataHora t);

}  // namespace quorel::cli
