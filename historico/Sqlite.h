#pragma once
// SQLite handles, each with one owner: the connection and its prepared statements. Every sqlite
// call is checked; a failure raises EHistorico with sqlite's own text and what was being done.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "historico/EHistorico.h"
#include "security/DonoC.h"

namespace quorel::historico {

namespace detalhe {
inline void FecharBanco(sqlite3* b) {
  sqlite3_close_v2(b);
}
inline void FinalizarComando(sqlite3_stmt* c) {
  sqlite3_finalize(c);
}
}  // namespace detalhe

class TComandoSqlite;

class TBancoSqlite {
 public:
  // Opens (creating when Criar) the file. Raises EHistorico.
  TBancoSqlite(const std::filesystem::path& arquivo, bool Criar);

  // Runs one or more statements without results. Raises EHistorico.
  void Executar(std::string_view sql);
  TComandoSqlite Preparar(std::string_view sql);
  // How long a statement waits for another connection's lock before SQLITE_BUSY.
  void SetEsperaBloqueio(int ms);
  std::int64_t UltimoId() const { return sqlite3_last_insert_rowid(FBanco.get()); }

  sqlite3* Handle() const { return FBanco.get(); }
  // Raises EHistorico for a result code other than the expected ones, with the connection's message.
  void Conferir(int rc, std::string_view oQue) const;

 private:
  UniqueC<sqlite3, detalhe::FecharBanco> FBanco;
};

// One prepared statement: bind by position (1-based), step, read columns of the current row.
class TComandoSqlite {
 public:
  TComandoSqlite(const TBancoSqlite& banco, sqlite3_stmt* comando) : FBanco(&banco), FComando(comando) {}

  TComandoSqlite& Ligar(int i, std::int64_t v);
  TComandoSqlite& Ligar(int i, std::string_view v);
  TComandoSqlite& Ligar(int i, std::optional<std::int64_t> v);
  TComandoSqlite& LigarNulo(int i);

  // Next row: true when there is one, false when done. Raises EHistorico (SQLITE_BUSY included).
  bool Passo();
  // Runs a statement that returns no rows to its end.
  void Executar();
  // Ready to run again, bindings kept.
  void Reiniciar();

  bool Nulo(int col) const { return sqlite3_column_type(FComando.get(), col) == SQLITE_NULL; }
  std::int64_t Inteiro(int col) const { return sqlite3_column_int64(FComando.get(), col); }
  double Real(int col) const { return sqlite3_column_double(FComando.get(), col); }
  std::string Texto(int col) const;
  std::string_view TextoVista(int col) const;

 private:
  const TBancoSqlite* FBanco;
  UniqueC<sqlite3_stmt, detalhe::FinalizarComando> FComando;
};

}  // namespace quorel::historico
