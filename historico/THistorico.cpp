#include "historico/THistorico.h"

#include <fcntl.h>

#include <string_view>

#include "verificacao/PastaDeLogs.h"
#include "xml/Descritor.h"
#include "xml/PastaPrivada.h"
#include "xml/Texto.h"
#include "xml/TipoCaminho.h"

namespace quorel::historico {

namespace fs = std::filesystem;

namespace {

// Version 1 had no server-trust column; every later version adds to it, never reshapes.
constexpr std::string_view kEsquemaV1 = R"(
CREATE TABLE verificacoes (
  id INTEGER PRIMARY KEY,
  momento_ms INTEGER NOT NULL,
  uf TEXT NOT NULL,
  familia TEXT NOT NULL,
  ambiente TEXT NOT NULL,
  endpoint TEXT NOT NULL,
  desfecho TEXT NOT NULL,
  cstat INTEGER,
  xmotivo TEXT NOT NULL,
  tmed INTEGER,
  duracao_ms INTEGER NOT NULL,
  camada TEXT NOT NULL,
  serie_certificado TEXT NOT NULL,
  origem TEXT NOT NULL
);
CREATE INDEX verificacoes_uf_familia_momento ON verificacoes (uf, familia, momento_ms);
CREATE INDEX verificacoes_momento ON verificacoes (momento_ms);
)";

// Version 2: the server-trust column, and indexes that let the report read one small index in order
// (every figure but the reasons) and the reasons from the failed checks only.
constexpr std::string_view kMigracaoV2 = R"(
ALTER TABLE verificacoes ADD COLUMN servidor_verificado INTEGER;
DROP INDEX IF EXISTS verificacoes_uf_familia_momento;
CREATE INDEX verificacoes_resumo ON verificacoes (uf, familia, momento_ms, ambiente, cstat, desfecho, duracao_ms);
CREATE INDEX verificacoes_falhas ON verificacoes (momento_ms) WHERE cstat IS NULL OR cstat <> 107;
)";

std::string Cortado(const std::string& s) {
  return std::string(CortarEmBytes(s, kMaxTextoCampo));
}

// "?, ?, ?" for n values.
std::string Marcadores(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
  return s;
}

// The folder made 0700 and the file 0600 before sqlite opens it: the -wal and -shm files take the
// database's mode. Files an earlier release left readable by others are tightened, and so is the
// user's data folder when the file is there.
void PrepararArquivo(const fs::path& arquivo) {
  if (arquivo.has_parent_path()) {
    if (const std::error_code e = CriarPastaPrivada(arquivo.parent_path()))
      throw EHistorico("Histórico: não foi possível criar a pasta " + arquivo.parent_path().string() + ": " +
                       e.message());
    try {
      if (arquivo.parent_path() == PastaDadosUsuario()) RestringirAoDono(arquivo.parent_path());
    } catch (const std::exception&) {
      // No home folder: the file is elsewhere, and its folder not ours to change.
    }
  }
  const TDescritor novo(::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // Any failure but EEXIST is sqlite's to report, with its own text, when it opens the file.
  for (const char* sufixo : {"", "-wal", "-shm"}) RestringirAoDono(arquivo.string() + sufixo);
}

}  // namespace

std::optional<TFamiliaStatus> FamiliaDaColuna(const TComandoSqlite& c, int coluna) {
  const std::string_view nome = c.TextoVista(coluna);
  for (const TFamilia& f : Familias()) {
    if (f.Nome == nome) return f.Valor;
  }
  return std::nullopt;
}

std::optional<TDesfecho> DesfechoDaColuna(const TComandoSqlite& c, int coluna) {
  return DesfechoDoNome(c.TextoVista(coluna));
}

fs::path ArquivoHistoricoPadrao() {
  return PastaDadosUsuario() / "historico.sqlite";
}

THistorico::THistorico(const fs::path& arquivo, bool SomenteLeitura, int EsperaBloqueioMs)
    : FBanco([&] {
        // A device or a FIFO would be opened as a database (and a journal left beside it); a link
        // would be followed, like the -wal one sqlite refuses.
        if (const std::string recusa = DestinoRecusado(arquivo.string()); !recusa.empty())
          throw EHistorico("Histórico: não foi possível abrir " + arquivo.string() + ": " + recusa);
        if (SomenteLeitura && !fs::exists(arquivo))
          throw EHistorico("Histórico: arquivo não encontrado: " + arquivo.string());
        if (!SomenteLeitura) PrepararArquivo(arquivo);
        return TBancoSqlite(arquivo, !SomenteLeitura);
      }()) {
  FBanco.SetEsperaBloqueio(EsperaBloqueioMs);
  PrepararEsquema();
  // In WAL mode NORMAL keeps the file sound on a crash (a power cut may lose the last run, never the
  // rest) and spares a check the fsync of every commit.
  FBanco.Executar("PRAGMA synchronous=NORMAL");
  // A report reads the whole window once: mapped pages spare a copy of every page through read().
  if (SomenteLeitura) FBanco.Executar("PRAGMA mmap_size=1073741824");
}

int THistorico::VersaoEsquema() {
  TComandoSqlite c = FBanco.Preparar("PRAGMA user_version");
  return c.Passo() ? static_cast<int>(c.Inteiro(0)) : 0;
}

void THistorico::PrepararEsquema() {
  // Reading the version reads the header: a file that is not a database fails here.
  int versao = VersaoEsquema();
  if (versao > kVersaoEsquema)
    throw EHistorico("Histórico: o arquivo foi gravado por uma versão mais nova (esquema " +
                     std::to_string(versao) + "); nada foi alterado");
  if (versao == kVersaoEsquema) return;
  // WAL lets the report read while a check writes; set once, it stays with the file.
  FBanco.Executar("PRAGMA journal_mode=WAL");
  FBanco.Executar("BEGIN IMMEDIATE");
  try {
    versao = VersaoEsquema();  // another process may have migrated meanwhile
    if (versao == 0) FBanco.Executar(kEsquemaV1), versao = 1;
    if (versao == 1) FBanco.Executar(kMigracaoV2), versao = 2;
    FBanco.Executar("PRAGMA user_version = " + std::to_string(kVersaoEsquema));
    FBanco.Executar("COMMIT");
  } catch (...) {
    sqlite3_exec(FBanco.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);  // the first error is the one told
    throw;
  }
}

void THistorico::Gravar(const std::vector<TRegistroHistorico>& registros) {
  if (registros.empty()) return;
  FBanco.Executar("BEGIN IMMEDIATE");
  try {
    TComandoSqlite c = FBanco.Preparar(
        "INSERT INTO verificacoes (momento_ms, uf, familia, ambiente, endpoint, desfecho, cstat, xmotivo, "
        "tmed, duracao_ms, camada, serie_certificado, origem, servidor_verificado) VALUES (" +
        Marcadores(14) + ")");
    for (const TRegistroHistorico& r : registros) {
      c.Ligar(1, r.MomentoMs)
          .Ligar(2, r.UF)
          .Ligar(3, NomeFamilia(r.Familia))
          .Ligar(4, NomeAmbiente(r.Ambiente))
          .Ligar(5, Cortado(r.Endpoint))
          .Ligar(6, NomeDesfecho(r.Desfecho))
          .Ligar(7, r.cStat)
          .Ligar(8, Cortado(r.xMotivo))
          .Ligar(9, r.tMed)
          .Ligar(10, r.DuracaoMs)
          .Ligar(11, NomeCamada(r.Camada))
          .Ligar(12, Cortado(r.SerieCertificado))
          .Ligar(13, NomeOrigem(r.Origem));
      if (r.ServidorVerificado) {
        c.Ligar(14, std::int64_t{*r.ServidorVerificado ? 1 : 0});
      } else {
        c.LigarNulo(14);
      }
      c.Executar();
      c.Reiniciar();
    }
    FBanco.Executar("COMMIT");
  } catch (...) {
    sqlite3_exec(FBanco.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

TComandoSqlite THistorico::Consultar(const TFiltroHistorico& f, std::string_view Colunas,
                                     const TConsultaHistorico& c) {
  std::string sql = "SELECT " + std::string(Colunas) + " FROM verificacoes";
  if (!c.Indice.empty()) sql += " INDEXED BY " + std::string(c.Indice);
  sql += " WHERE 1";
  if (!c.Condicao.empty()) sql += " AND (" + std::string(c.Condicao) + ")";
  if (f.DesdeMs) sql += " AND momento_ms >= ?";
  if (f.AteMs) sql += " AND momento_ms <= ?";
  if (!f.UFs.empty()) sql += " AND uf IN (" + Marcadores(f.UFs.size()) + ")";
  if (!f.Familias.empty()) sql += " AND familia IN (" + Marcadores(f.Familias.size()) + ")";
  if (f.Ambiente) sql += " AND ambiente = ?";
  if (c.Ordenado) sql += " ORDER BY uf, familia, momento_ms";
  TComandoSqlite comando = FBanco.Preparar(sql);
  int i = 1;
  if (f.DesdeMs) comando.Ligar(i++, *f.DesdeMs);
  if (f.AteMs) comando.Ligar(i++, *f.AteMs);
  for (const std::string& uf : f.UFs) comando.Ligar(i++, uf);
  for (TFamiliaStatus fam : f.Familias) comando.Ligar(i++, NomeFamilia(fam));
  if (f.Ambiente) comando.Ligar(i++, NomeAmbiente(*f.Ambiente));
  return comando;
}

void THistorico::Percorrer(const TFiltroHistorico& f,
                           const std::function<void(const TRegistroHistorico&)>& visita) {
  TComandoSqlite c = Consultar(f,
                               "momento_ms, uf, familia, ambiente, endpoint, desfecho, cstat, xmotivo, tmed, "
                               "duracao_ms, camada, serie_certificado, origem, servidor_verificado");
  TRegistroHistorico r;
  while (c.Passo()) {
    const auto familia = FamiliaDaColuna(c, 2);
    const auto ambiente = AmbienteDoNome(c.TextoVista(3));
    const auto desfecho = DesfechoDaColuna(c, 5);
    const auto camada = CamadaDoNome(c.TextoVista(10));
    const auto origem = OrigemDoNome(c.TextoVista(12));
    if (!familia || !ambiente || !desfecho || !camada || !origem) continue;
    r.MomentoMs = c.Inteiro(0);
    r.UF = c.TextoVista(1);
    r.Familia = *familia;
    r.Ambiente = *ambiente;
    r.Endpoint = c.TextoVista(4);
    r.Desfecho = *desfecho;
    r.cStat = c.Nulo(6) ? std::nullopt : std::optional<std::int64_t>(c.Inteiro(6));
    r.xMotivo = c.TextoVista(7);
    r.tMed = c.Nulo(8) ? std::nullopt : std::optional<std::int64_t>(c.Inteiro(8));
    r.DuracaoMs = c.Inteiro(9);
    r.Camada = *camada;
    r.SerieCertificado = c.TextoVista(11);
    r.Origem = *origem;
    r.ServidorVerificado = c.Nulo(13) ? std::nullopt : std::optional<bool>(c.Inteiro(13) != 0);
    visita(r);
  }
}

}  // namespace quorel::historico
