#pragma once
// The history file: every service check appended as one row of an SQLite database in WAL mode.
// The schema carries its version (PRAGMA user_version); opening an older file migrates it in one
// transaction, and a file written by a newer release is refused rather than changed.
//
// Raises EHistorico for every failure (locked, damaged, not writable, newer schema): the caller that
// must never fail a check (TGravadorHistorico) catches it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "historico/Sqlite.h"
#include "historico/TRegistroHistorico.h"

namespace quorel::historico {

// The schema this release writes.
inline constexpr int kVersaoEsquema = 2;
// Texts kept per row: a server's reason phrase or URL longer than this is cut.
inline constexpr std::size_t kMaxTextoCampo = 1024;

// $XDG_DATA_HOME/quorel/historico.sqlite (XDG_DATA_HOME defaults to ~/.local/share).
std::filesystem::path ArquivoHistoricoPadrao();

// Which rows a query reads; every bound optional.
struct TFiltroHistorico {
  std::optional<std::int64_t> DesdeMs{};       // inclusive
  std::optional<std::int64_t> AteMs{};         // inclusive
  std::vector<std::string> UFs{};              // empty: all
  std::vector<TFamiliaStatus> Familias{};      // empty: all
  std::optional<TdoxTipoAmbiente> Ambiente{};  // empty: both
};

// How a query reads: ordered by UF, family, then time (else in storage order), through a named index,
// with an extra condition of this library's own (never a user's text).
struct TConsultaHistorico {
  bool Ordenado = true;
  std::string_view Indice{};
  std::string_view Condicao{};
};

// The model's values of a row's name columns; empty for a name this release does not know.
std::optional<TFamiliaStatus> FamiliaDaColuna(const TComandoSqlite& c, int coluna);
std::optional<TDesfecho> DesfechoDaColuna(const TComandoSqlite& c, int coluna);

class THistorico {
 public:
  // Opens the file, creating it (and its folder, mode 0700) when SomenteLeitura is false. Raises
  // EHistorico.
  explicit THistorico(const std::filesystem::path& arquivo, bool SomenteLeitura = false,
                      int EsperaBloqueioMs = 250);

  // Appends the rows in one transaction (all or none). Raises EHistorico.
  void Gravar(const std::vector<TRegistroHistorico>& registros);

  // Calls visita for each row the filter keeps, ordered by UF, family, then time; a row whose names
  // this release does not know (written by a newer one) is skipped. Raises EHistorico.
  void Percorrer(const TFiltroHistorico& f, const std::function<void(const TRegistroHistorico&)>& visita);

  // A statement over the rows the filter keeps, of the given columns (a SELECT list). Raises EHistorico.
  TComandoSqlite Consultar(const TFiltroHistorico& f, std::string_view Colunas,
                           const TConsultaHistorico& c = {});

  int VersaoEsquema();
  TBancoSqlite& Banco() { return FBanco; }

 private:
  void PrepararEsquema();

  TBancoSqlite FBanco;
};

}  // namespace quorel::historico
