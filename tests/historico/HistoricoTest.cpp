// The history file on disk: schema creation and migration, WAL, one transaction per run, filters,
// its permissions, and a locked, damaged, full or misplaced file that never fails the check that
// writes to it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include "historico/TGravadorHistorico.h"
#include "historico/THistorico.h"
#include "tests/support/Erro.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel::historico {
namespace {

using teste::TPastaTemporaria;

TRegistroHistorico Registro(std::string uf, std::string familia, std::int64_t momento,
                            std::int64_t cstat = 107) {
  TRegistroHistorico r;
  r.MomentoMs = momento;
  r.UF = std::move(uf);
  r.Familia = *FamiliaDoNome(familia);
  r.Ambiente = TdoxTipoAmbiente::taProducao;
  r.Endpoint = "https://127.0.0.1/ws";
  r.Desfecho = cstat == 107 ? TDesfecho::deSucesso : TDesfecho::deFalha;
  r.cStat = cstat;
  r.xMotivo = cstat == 107 ? "Serviço em Operação" : "Serviço Paralisado Momentaneamente";
  r.tMed = 1;
  r.DuracaoMs = 120;
  r.Camada = cstat == 107 ? TCamadaFalha::cfNenhuma : TCamadaFalha::cfServico;
  r.SerieCertificado = "00A1B2";
  r.Origem = TOrigemVerificacao::ovLinha;
  return r;
}

std::vector<TRegistroHistorico> Todos(THistorico& h, const TFiltroHistorico& f = {}) {
  std::vector<TRegistroHistorico> v;
  h.Percorrer(f, [&](const TRegistroHistorico& r) { v.push_back(r); });
  return v;
}

// Runs SQL on the file through a separate connection, as another program would.
void SqlDireto(const std::filesystem::path& arquivo, const std::string& sql) {
  TBancoSqlite b(arquivo, true);
  b.Executar(sql);
}

std::string Pragma(const std::filesystem::path& arquivo, const std::string& nome) {
  TBancoSqlite b(arquivo, false);
  TComandoSqlite c = b.Preparar("PRAGMA " + nome);
  return c.Passo() ? c.Texto(0) : "";
}

TEST(Historico, NewFileGetsTheCurrentSchemaInWalModeAndKeepsEveryField) {
  TPastaTemporaria pasta;
  const auto arquivo = pasta.Caminho() / "sub/historico.sqlite";  // the folder is made too
  {
    THistorico h(arquivo);
    EXPECT_EQ(h.VersaoEsquema(), kVersaoEsquema);
    TRegistroHistorico r = Registro("SP", "NFe", 1000);
    r.ServidorVerificado = true;
    TRegistroHistorico sem = Registro("SP", "CTe", 1000, 0);
    sem.cStat.reset(), sem.tMed.reset();
    sem.Desfecho = TDesfecho::deErro, sem.Camada = TCamadaFalha::cfHandshakeTLS,
    sem.xMotivo = std::string(5000, 'x');
    h.Gravar({r, sem});
  }
  EXPECT_EQ(Pragma(arquivo, "journal_mode"), "wal");
  THistorico h(arquivo);
  const auto v = Todos(h);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].cStat, 107);
  EXPECT_EQ(v[1].xMotivo, "Serviço em Operação");
  EXPECT_EQ(v[1].SerieCertificado, "00A1B2");
  EXPECT_EQ(v[1].ServidorVerificado, std::optional<bool>(true));
  EXPECT_FALSE(v[0].cStat.has_value());
  EXPECT_FALSE(v[0].tMed.has_value());
  EXPECT_FALSE(v[0].ServidorVerificado.has_value());
  EXPECT_EQ(NomeCamada(v[0].Camada), "tls");
  EXPECT_EQ(v[0].xMotivo.size(), kMaxTextoCampo) << "a server's long text is bounded";
}

TEST(Historico, OlderSchemaIsMigratedKeepingItsRowsAndNewerIsRefusedUnchanged) {
  TPastaTemporaria pasta;
  const auto v1 = pasta.Caminho() / "v1.sqlite";
  // The layout of the first release, with one row, as it would be found on a user's disk.
  SqlDireto(
      v1,
      "CREATE TABLE verificacoes (id INTEGER PRIMARY KEY, momento_ms INTEGER NOT NULL, uf TEXT NOT NULL, "
      "familia TEXT NOT NULL, ambiente TEXT NOT NULL, endpoint TEXT NOT NULL, desfecho TEXT NOT NULL, "
      "cstat INTEGER, xmotivo TEXT NOT NULL, tmed INTEGER, duracao_ms INTEGER NOT NULL, camada TEXT NOT "
      "NULL, serie_certificado TEXT NOT NULL, origem TEXT NOT NULL);"
      "INSERT INTO verificacoes VALUES (1, 500, 'MG', 'MDFe', 'producao', 'u', 'sucesso', 107, 'ok', 1, "
      "90, 'nenhuma', 'AB', 'linha');"
      "PRAGMA user_version = 1;");
  {
    THistorico h(v1);
    EXPECT_EQ(h.VersaoEsquema(), 2);
    h.Gravar({Registro("MG", "MDFe", 600)});
    const auto rows = Todos(h);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].MomentoMs, 500);
    EXPECT_EQ(rows[0].UF, "MG");
    EXPECT_FALSE(rows[0].ServidorVerificado.has_value());
  }

  const auto v9 = pasta.Caminho() / "v9.sqlite";
  SqlDireto(v9, "CREATE TABLE outra (x); PRAGMA user_version = 9;");
  EXPECT_EQ(teste::Erro([&] { THistorico h(v9); }),
            "Histórico: o arquivo foi gravado por uma versão mais nova (esquema 9); nada foi alterado");
  EXPECT_EQ(Pragma(v9, "user_version"), "9");
}

TEST(Historico, FiltersKeepTheWindowUfsFamiliesAndEnvironment) {
  TPastaTemporaria pasta;
  THistorico h(pasta.Caminho() / "h.sqlite");
  TRegistroHistorico homolog = Registro("SP", "NFe", 300);
  homolog.Ambiente = TdoxTipoAmbiente::taHomologacao;
  h.Gravar({Registro("SP", "NFe", 100), Registro("SP", "CTe", 200), Registro("MG", "NFe", 300),
            Registro("RS", "MDFe", 400), homolog});
  struct TCaso {
    const char* nome;
    TFiltroHistorico filtro;
    std::size_t linhas;
  };
  const TCaso casos[] = {
      {"tudo", {}, 5},
      {"desde 200", {.DesdeMs = 200}, 4},
      {"ate 200", {.AteMs = 200}, 2},
      {"janela 200..300", {.DesdeMs = 200, .AteMs = 300}, 3},
      {"uf SP,RS", {.UFs = {"SP", "RS"}}, 4},
      {"familia NFe", {.Familias = {TFamiliaStatus::fsNFe}}, 3},
      {"producao", {.Ambiente = TdoxTipoAmbiente::taProducao}, 4},
      {"uf MG NFe desde 301", {.DesdeMs = 301, .UFs = {"MG"}, .Familias = {TFamiliaStatus::fsNFe}}, 0},
  };
  for (const TCaso& c : casos) EXPECT_EQ(Todos(h, c.filtro).size(), c.linhas) << c.nome;
}

TEST(Historico, LockedOrDamagedFileIsReportedOnceAndNeverFailsTheCheck) {
  TPastaTemporaria pasta;
  const auto arquivo = pasta.Caminho() / "h.sqlite";
  { THistorico h(arquivo); }

  struct TCaso {
    const char* nome;
    std::function<void()> estragar;
    const char* trecho;  // of the one warning
  };
  std::unique_ptr<TBancoSqlite> outro;  // another program holding the write lock
  const TCaso casos[] = {
      {"bloqueado",
       [&] {
         outro = std::make_unique<TBancoSqlite>(arquivo, false);
         outro->Executar("BEGIN EXCLUSIVE");
       },
       "locked"},
      {"danificado",
       [&] {
         outro.reset();
         std::filesystem::remove(arquivo.string() + "-wal");
         std::filesystem::remove(arquivo.string() + "-shm");
         std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
       },
       "not a database"},
      {"pasta no lugar do arquivo",
       [&] {
         std::filesystem::remove(arquivo);
         std::filesystem::create_directories(arquivo);
       },
       "não foi possível abrir"},
      // A link would be followed and its empty target made a database, as sqlite refuses for -wal.
      {"link simbólico",
       [&] {
         std::filesystem::remove(arquivo);
         std::ofstream(pasta.Caminho() / "alvo");
         std::filesystem::create_symlink(pasta.Caminho() / "alvo", arquivo);
       },
       "é um link simbólico, não um arquivo comum; nada foi alterado"},
      // A FIFO (or a device) would be read as a database: the read waits forever.
      {"FIFO",
       [&] {
         std::filesystem::remove(arquivo);
         ASSERT_EQ(::mkfifo(arquivo.c_str(), 0600), 0);
       },
       "é um FIFO, não um arquivo comum; nada foi alterado"},
  };
  for (const TCaso& c : casos) {
    c.estragar();
    std::vector<std::string> avisos;
    TGravadorHistorico g(arquivo, [&](const std::string& m) { avisos.push_back(m); });
    EXPECT_FALSE(g.Registrar({Registro("SP", "NFe", 1)})) << c.nome;
    EXPECT_FALSE(g.Registrar({Registro("SP", "NFe", 2)})) << c.nome;
    ASSERT_EQ(avisos.size(), 1u) << c.nome << ": warned once, whatever the number of runs";
    EXPECT_NE(avisos[0].find(c.trecho), std::string::npos) << c.nome << ": " << avisos[0];
    EXPECT_NE(avisos[0].find("a verificação continua sem histórico"), std::string::npos) << c.nome;
  }
  EXPECT_EQ(std::filesystem::file_size(pasta.Caminho() / "alvo"), 0u) << "the link's target was left alone";
  EXPECT_FALSE(std::filesystem::exists(arquivo.string() + "-journal"));
}

// A watch that runs for months hears of each spell of trouble once, and of its end.
TEST(Historico, LockReleasedLaterLetsTheNextRunWriteAndEachChangeIsToldOnce) {
  TPastaTemporaria pasta;
  const auto arquivo = pasta.Caminho() / "h.sqlite";
  { THistorico h(arquivo); }
  std::unique_ptr<TBancoSqlite> outro;
  const auto bloquear = [&] {
    outro = std::make_unique<TBancoSqlite>(arquivo, false);
    outro->Executar("BEGIN EXCLUSIVE");
  };
  std::vector<std::string> avisos;
  TGravadorHistorico g(arquivo, [&](const std::string& m) { avisos.push_back(m); });
  bloquear();
  EXPECT_FALSE(g.Registrar({Registro("SP", "NFe", 1), Registro("SP", "CTe", 1)}));
  EXPECT_FALSE(g.Registrar({Registro("SP", "NFe", 2)}));
  outro.reset();
  EXPECT_TRUE(g.Registrar({Registro("SP", "NFe", 3), Registro("SP", "CTe", 3)}));
  EXPECT_TRUE(g.Registrar({Registro("SP", "NFe", 4)}));
  bloquear();
  EXPECT_FALSE(g.Registrar({Registro("SP", "NFe", 5)}));
  outro.reset();
  ASSERT_EQ(avisos.size(), 3u);
  EXPECT_NE(avisos[0].find("database is locked"), std::string::npos) << avisos[0];
  EXPECT_EQ(avisos[1], "Histórico: gravação retomada em " + arquivo.string());
  EXPECT_NE(avisos[2].find("database is locked"), std::string::npos) << avisos[2];

  THistorico h(arquivo);
  const auto v = Todos(h);
  ASSERT_EQ(v.size(), 3u) << "the locked runs added nothing, not half a run";
  EXPECT_EQ(v[0].MomentoMs, 3);

  TGravadorHistorico desligado({}, [&](const std::string& m) { avisos.push_back(m); });
  EXPECT_FALSE(desligado.Registrar({Registro("SP", "NFe", 6)}));
  EXPECT_EQ(avisos.size(), 3u);
}

// A full disk says so in the user's words, not sqlite's "disk I/O error".
TEST(Historico, AFullDiskIsSaidSo) {
  TPastaTemporaria pasta;
  THistorico h(pasta.Caminho() / "h.sqlite");
  h.Gravar({Registro("SP", "NFe", 1)});
  // The file may not grow by a page: what a full file system does to it.
  TComandoSqlite paginas = h.Banco().Preparar("PRAGMA page_count");
  ASSERT_TRUE(paginas.Passo());
  h.Banco().Executar("PRAGMA max_page_count = " + std::to_string(paginas.Inteiro(0)));
  std::vector<TRegistroHistorico> muitos(200, Registro("SP", "NFe", 2));
  for (TRegistroHistorico& r : muitos) r.xMotivo = std::string(kMaxTextoCampo, 'x');
  const std::string erro = teste::Erro([&] { h.Gravar(muitos); });
  EXPECT_EQ(erro.rfind("Histórico: ", 0), 0u) << erro;
  EXPECT_NE(erro.find("disco cheio"), std::string::npos) << erro;
  EXPECT_EQ(Todos(h).size(), 1u) << "all or nothing";
}

// The history holds certificate serials and endpoints: its folder and files are the user's alone
// whatever the umask, and those an earlier release left open are tightened.
TEST(Historico, FolderAndFilesAreTheUsersAlone) {
  TPastaTemporaria pasta;
  const mode_t antes = ::umask(022);
  const auto modo = [](const std::filesystem::path& p) {
    struct stat i {};
    return ::lstat(p.c_str(), &i) == 0 ? i.st_mode & 07777 : 0u;
  };
  const auto arquivo = pasta.Caminho() / "nova/sub/h.sqlite";
  { THistorico(arquivo).Gravar({Registro("SP", "NFe", 1)}); }
  EXPECT_EQ(modo(pasta.Caminho() / "nova"), 0700u);
  EXPECT_EQ(modo(pasta.Caminho() / "nova/sub"), 0700u);
  THistorico h(arquivo);
  h.Gravar({Registro("SP", "NFe", 2)});
  for (const char* sufixo : {"", "-wal", "-shm"}) EXPECT_EQ(modo(arquivo.string() + sufixo), 0600u) << sufixo;

  // As an earlier release left them: the files 0644. The folder the file was put in is not touched
  // (it may be anything the user chose); the user's data folder is Quorel's own.
  // Another program holding the file open keeps its -wal and -shm on disk meanwhile.
  const auto velho = pasta.Caminho() / "velho/h.sqlite";
  { THistorico criar(velho); }
  TBancoSqlite outro(velho, false);
  outro.Executar("SELECT count(*) FROM verificacoes");
  for (const char* sufixo : {"", "-wal", "-shm"}) {
    ASSERT_TRUE(std::filesystem::exists(velho.string() + sufixo)) << sufixo;
    ::chmod((velho.string() + sufixo).c_str(), 0644);
  }
  ::chmod((pasta.Caminho() / "velho").c_str(), 0755);
  THistorico(velho).Gravar({Registro("SP", "NFe", 3)});
  for (const char* sufixo : {"", "-wal", "-shm"}) EXPECT_EQ(modo(velho.string() + sufixo), 0600u) << sufixo;
  EXPECT_EQ(modo(pasta.Caminho() / "velho"), 0755u);
  ::umask(antes);
}

}  // namespace
}  // namespace quorel::historico
