/*
 * Wraps the sqlite3 C API so that no return code goes unchecked. The connection opens the file and
 * turns on extended result codes; statements are prepared against it and keep a pointer to it.
 * Every result passes through Conferir, which raises EHistorico naming the step and giving the
 * connection's message, with a full disk reduced to one phrase. Because statements check their
 * results through that pointer, the connection must outlive every statement it prepared.
 */
#include "historico/Sqlite.h"

#include <cerrno>
#include <limits>

namespace quorel::historico {

namespace {

// A full disk reads "disco cheio" whatever sqlite's own words: SQLITE_FULL, or an I/O error whose
// system cause was ENOSPC or EDQUOT (the -shm or -wal could not grow).
std::string Motivo(sqlite3* b, int rc, const char* msg) {
  // sqlite3_system_errno needs a handle; without one, no system cause is considered.
  const int sistema = b ? sqlite3_system_errno(b) : 0;
  // Only the low byte is compared, so extended codes such as an I/O write error still match their
  // primary code; the constructor turns extended codes on, so this mask is required.
  if ((rc & 0xFF) == SQLITE_FULL || ((rc & 0xFF) == SQLITE_IOERR && (sistema == ENOSPC || sistema == EDQUOT)))
    return "disco cheio";
  // A null or empty message falls back to sqlite's generic text for the code.
  return msg && *msg ? msg : sqlite3_errstr(rc);
}

int Tamanho(std::string_view v) {
  // sqlite takes lengths as int; a longer view would otherwise pass a wrapped, wrong length.
  if (v.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw EHistorico("Histórico: texto grande demais para gravar");
  return static_cast<int>(v.size());
}

}  // namespace

TBancoSqlite::TBancoSqlite(const std::filesystem::path& arquivo, bool Criar) {
  sqlite3* b = nullptr;
  // With NOMUTEX the connection does no locking of its own, so it must not be used from two
  // threads at once.
  const int flags = SQLITE_OPEN_READWRITE | (Criar ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(arquivo.c_str(), &b, flags, nullptr);
  FBanco.reset(b);  // a failed open still hands back a handle to close
  if (rc != SQLITE_OK) {
    throw EHistorico("Histórico: não foi possível abrir " + arquivo.string() + ": " +
                     Motivo(b, rc, b ? sqlite3_errmsg(b) : nullptr));
  }
  // This runs after FBanco is set, so that Conferir can read the connection's message.
  Conferir(sqlite3_extended_result_codes(b, 1), "ativar códigos estendidos");
}

void TBancoSqlite::Conferir(int rc, std::string_view oQue) const {
  // ROW and DONE are accepted too, so that step results can pass through the same check.
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  throw EHistorico("Histórico: " + std::string(oQue) + ": " +
                   Motivo(FBanco.get(), rc, FBanco ? sqlite3_errmsg(FBanco.get()) : nullptr));
}

void TBancoSqlite::Executar(std::string_view sql) {
  char* erro = nullptr;
  const std::string texto(sql);
  const int rc = sqlite3_exec(FBanco.get(), texto.c_str(), nullptr, nullptr, &erro);
  // Owns sqlite's error text and frees it with sqlite3_free on every path, including the throw
  // below.
  const UniqueC<void, sqlite3_free, char> dono(erro);
  if (rc != SQLITE_OK) {
    throw EHistorico("Histórico: " + Motivo(FBanco.get(), rc, erro));
  }
}

TComandoSqlite TBancoSqlite::Preparar(std::string_view sql) {
  sqlite3_stmt* c = nullptr;
  // The byte count is passed, so the view need not be null-terminated, unlike in Executar, which
  // copies because sqlite3_exec needs a terminated string.
  const int rc = sqlite3_prepare_v2(FBanco.get(), sql.data(), Tamanho(sql), &c, nullptr);
  // The handle is wrapped before the check, so it is finalized even when Conferir raises.
  TComandoSqlite comando(*this, c);
  Conferir(rc, "preparar consulta");
  return comando;
}

void TBancoSqlite::SetEsperaBloqueio(int ms) {
  Conferir(sqlite3_busy_timeout(FBanco.get(), ms), "definir espera");
}

TComandoSqlite& TComandoSqlite::Ligar(int i, std::int64_t v) {
  FBanco->Conferir(sqlite3_bind_int64(FComando.get(), i, v), "ligar valor");
  return *this;
}

TComandoSqlite& TComandoSqlite::Ligar(int i, std::string_view v) {
  // SQLITE_TRANSIENT makes sqlite copy the text, so v may be a temporary that ends when this call
  // returns.
  FBanco->Conferir(sqlite3_bind_text(FComando.get(), i, v.data(), Tamanho(v), SQLITE_TRANSIENT),
                   "ligar texto");
  return *this;
}

TComandoSqlite& TComandoSqlite::Ligar(int i, std::optional<std::int64_t> v) {
  // An empty optional binds NULL.
  return v ? Ligar(i, *v) : LigarNulo(i);
}

TComandoSqlite& TComandoSqlite::LigarNulo(int i) {
  FBanco->Conferir(sqlite3_bind_null(FComando.get(), i), "ligar nulo");
  return *this;
}

bool TComandoSqlite::Passo() {
  const int rc = sqlite3_step(FComando.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The error is on the statement; reset hands it to the connection's message as well.
  sqlite3_reset(FComando.get());
  FBanco->Conferir(rc, "executar consulta");
  return false;
}

void TComandoSqlite::Executar() {
  while (Passo()) {
  }
}

void TComandoSqlite::Reiniciar() {
  FBanco->Conferir(sqlite3_reset(FComando.get()), "reiniciar consulta");
}

std::string TComandoSqlite::Texto(int col) const {
  return std::string(TextoVista(col));
}

std::string_view TComandoSqlite::TextoVista(int col) const {
  const auto* p = sqlite3_column_text(FComando.get(), col);
  // A NULL column reads as an empty view, the same as an empty text.
  if (!p) return {};
  // The byte count is read after the text, so it is the length of that text. The view stays valid
  // only until the next step, reset or finalize.
  return {reinterpret_cast<const char*>(p),
          static_cast<std::size_t>(sqlite3_column_bytes(FComando.get(), col))};
}

}  // namespace quorel::historico
