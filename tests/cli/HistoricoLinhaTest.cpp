// quorel-status and its history: the rows a run appends against the local SEFAZ simulator, the
// `historico` report over them, and a history that cannot be written never changing a check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "cli/Demonstracao.h"
#include "cli/ProcessoFilho.h"
#include "historico/THistorico.h"
#include "security/FatosCertificado.h"
#include "security/TArquivoPKCS12.h"
#include "tests/cli/RodarQuorelStatus.h"
#include "tests/support/Arquivos.h"
#include "tests/support/SimuladorSefaz.h"

namespace quorel::cli {
namespace {

namespace fs = std::filesystem;
using historico::TFiltroHistorico;
using historico::THistorico;
using historico::TRegistroHistorico;
using nlohmann::json;
using teste::TSaida;
using teste::TSimuladorSefaz;

// A file name inside the simulator's PKI folder; it is also the label passed to AbrirPKCS12.
const char* kPfx = "client-aes.pfx";

// The folder is named after the process id and the test name, so concurrent test processes and
// tests never share one.
class HistoricoLinha : public ::testing::Test {
 protected:
  void SetUp() override {
    FPasta = fs::temp_directory_path() / ("quorel-hist-cli-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier process with the same id and test name left behind.
    fs::remove_all(FPasta);
    fs::create_directories(FPasta);
    ::setenv("QUOREL_TESTE_SENHA", "senha123", 1);
    ::setenv("QUOREL_PKCS11_MODULE", "", 1);
    // The default history must land here, never in the user's.
    ::setenv("XDG_DATA_HOME", (FPasta / "dados").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(FPasta); }

  // Must be called before Rodar, which reads FSim->Porta(); the services INI written here points
  // the program's addresses at the simulator.
  void Simular(TSimuladorSefaz::TOpcoes o = {}) {
    FSim = std::make_unique<TSimuladorSefaz>(std::move(o));
    std::ofstream(FPasta / "servicos.ini") << IniApontandoPara(FSim->Porta());
  }

  fs::path Arquivo() const { return FPasta / "historico.sqlite"; }

  // Every run uses the test certificate, the password from the environment, the simulator as
  // services and as internet probe, and a 5000 ms limit; historico false leaves out --historico,
  // so the default file under XDG_DATA_HOME is used.
  TSaida Rodar(std::vector<std::string> args, bool historico = true) {
    std::vector<std::string> argv = {"--pfx",          TSimuladorSefaz::PastaPki() + "/" + kPfx,
                                     "--senha-env",    "QUOREL_TESTE_SENHA",
                                     "--servicos",     (FPasta / "servicos.ini").string(),
                                     "--logs",         (FPasta / "Logs").string(),
                                     "--sonda",        "127.0.0.1:" + std::to_string(FSim->Porta()),
                                     "--tempo-limite", "5000"};
    if (historico) argv.insert(argv.end(), {"--historico", Arquivo().string()});
    argv.insert(argv.end(), args.begin(), args.end());
    return teste::RodarQuorelStatus(argv, FPasta);
  }

  // Reads Arquivo() with the historico command, so it needs no simulator, only rows already
  // written.
  TSaida Relatorio(std::vector<std::string> args) {
    std::vector<std::string> argv = {"historico", "--historico", Arquivo().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return teste::RodarQuorelStatus(argv, FPasta);
  }

  // An empty filter yields every row of the file.
  std::vector<TRegistroHistorico> Linhas(const fs::path& arquivo) {
    THistorico h(arquivo, true);
    std::vector<TRegistroHistorico> v;
    h.Percorrer(TFiltroHistorico{}, [&](const TRegistroHistorico& r) { v.push_back(r); });
    return v;
  }

  fs::path FPasta;
  std::unique_ptr<TSimuladorSefaz> FSim;
};

TEST_F(HistoricoLinha, ChainRunAppendsOneRowPerServiceWithTheSerialNeverTheHolder) {
  // The NF-e rule makes the run fail, hence exit code 1, while the other services answer normally.
  Simular({.Regras = {"servico=nfe cstat=108"}});
  const TSaida s = Rodar({"--uf", "SP", "--json"});
  ASSERT_EQ(s.Codigo, 1) << s.Erros;
  EXPECT_EQ(s.Erros, "") << "history adds no output";
  EXPECT_EQ(json::parse(s.Saida)["uf"], "SP");  // stdout is the JSON, as without history

  // The certificate is opened here only to learn its serial and subject for the comparisons below.
  const auto pfx = AbrirPKCS12(LerArquivoBinario(TSimuladorSefaz::PastaPki() + "/" + kPfx), "senha123", kPfx);
  const TFatosCertificado fatos = LerFatosCertificado(*pfx.Certificado);
  const auto v = Linhas(Arquivo());
  // Four rows for SP, each checked against the rule below.
  ASSERT_EQ(v.size(), 4u);
  for (const TRegistroHistorico& r : v) {
    SCOPED_TRACE(NomeFamilia(r.Familia));
    EXPECT_EQ(r.UF, "SP");
    EXPECT_EQ(NomeAmbiente(r.Ambiente), "producao");
    EXPECT_EQ(NomeOrigem(r.Origem), "linha");
    EXPECT_EQ(r.SerieCertificado, fatos.NumeroSerie);
    EXPECT_EQ(r.Endpoint.rfind("https://127.0.0.1:", 0), 0u);
    EXPECT_TRUE(r.tMed.has_value());
    // The simulator's server certificate comes from the test root, which no store trusts.
    EXPECT_EQ(r.ServidorVerificado, std::optional<bool>(false));
    const bool nfe = r.Familia == TFamiliaStatus::fsNFe ||
                     r.Familia == TFamiliaStatus::fsNFCe;  // the simulator's rule covers both
    EXPECT_EQ(r.cStat, nfe ? 108 : 107);
    EXPECT_EQ(NomeDesfecho(r.Desfecho), nfe ? "falha" : "sucesso");
    EXPECT_EQ(NomeCamada(r.Camada), nfe ? "cstat" : "nenhuma");
    // A twelve-character slice of the subject name, from its fourth character, must appear in none
    // of the text fields.
    for (const std::string& campo : {r.SerieCertificado, r.Endpoint, r.xMotivo})
      EXPECT_EQ(campo.find(fatos.SubjectName.substr(3, 12)), std::string::npos)
          << "holder's name in " << campo;
  }
}

TEST_F(HistoricoLinha, ReportTableJsonAndCsvOverTheRunsKept) {
  // With n=1 only the first NF-e call fails, so the first run exits 1 and the second exits 0.
  Simular({.Regras = {"servico=nfe n=1 cstat=108"}});  // the first NF-e call only
  ASSERT_EQ(Rodar({"--uf", "SP", "--familias", "NFe,CTe"}).Codigo, 1);
  ASSERT_EQ(Rodar({"--uf", "SP", "--familias", "NFe,CTe"}).Codigo, 0);

  const TSaida j = Relatorio({"--json", "--familias", "NFe"});
  ASSERT_EQ(j.Codigo, 0) << j.Erros;
  const json r = json::parse(j.Saida);
  ASSERT_EQ(r["servicos"].size(), 1u) << j.Saida;
  const json& nfe = r["servicos"][0];
  EXPECT_EQ(nfe["uf"], "SP");
  EXPECT_EQ(nfe["checagens"], 2);
  // Two NF-e checks, one failed: 1 / 2 = 0.5, with one outage that has already ended.
  EXPECT_DOUBLE_EQ(nfe["disponibilidade"].get<double>(), 0.5);
  ASSERT_EQ(nfe["quedas"].size(), 1u);
  EXPECT_FALSE(nfe["quedas"][0]["emAndamento"]);
  EXPECT_EQ(nfe["quedas"][0]["motivos"][0].get<std::string>().rfind("cStat 108", 0), 0u);

  const TSaida t = Relatorio({"--uf", "sp"});
  ASSERT_EQ(t.Codigo, 0) << t.Erros;
  // "sp" is accepted in lower case; availability uses a decimal comma, and CTe must come after NFe
  // in chain order.
  const auto linhaNFe = t.Saida.find("SP  NFe              2      50,0 %");
  EXPECT_NE(linhaNFe, std::string::npos) << t.Saida;
  EXPECT_GT(t.Saida.find("SP  CTe              2     100,0 %"), linhaNFe) << "chain order:\n" << t.Saida;
  EXPECT_NE(t.Saida.find("Quedas:\n  SP NFe: de "), std::string::npos) << t.Saida;

  const TSaida c = Relatorio({"--csv"});
  ASSERT_EQ(c.Codigo, 0) << c.Erros;
  // Two runs of two families give four rows, plus the header line, for five newlines.
  EXPECT_EQ(std::count(c.Saida.begin(), c.Saida.end(), '\n'), 5) << "header and four rows:\n" << c.Saida;
  EXPECT_EQ(c.Saida.rfind("momento,uf,familia,ambiente,endpoint,desfecho,cstat,", 0), 0u);

  // No row has MG, so the report says the period is empty instead of printing a table.
  const TSaida vazio = Relatorio({"--uf", "MG"});
  EXPECT_NE(vazio.Saida.find("Nenhuma verificação no período."), std::string::npos) << vazio.Saida;
}

// The CSV a Brazilian spreadsheet opens as it is: a UTF-8 byte-order mark (accents read right), ';'
// between fields (the comma is the decimal mark), seconds with a decimal comma, local date and time; a
// server's text holding ';' stays one field.
TEST_F(HistoricoLinha, PlanilhaIsTheCsvABrazilianSpreadsheetOpens) {
  Simular({.Regras = {"servico=nfe cstat=108 xmotivo=\"Paralisado; volta às 14h\""}});
  ASSERT_EQ(Rodar({"--uf", "SP", "--familias", "NFe"}).Codigo, 1);

  const TSaida c = Relatorio({"--csv", "--planilha"});
  ASSERT_EQ(c.Codigo, 0) << c.Erros;
  // The header starts with the mark and separates fields with ';'.
  ASSERT_EQ(c.Saida.rfind(
                "\xEF\xBB\xBFmomento;uf;familia;ambiente;endpoint;desfecho;cstat;xmotivo;tmed;duracao_s;", 0),
            0u)
      << c.Saida;
  // Rows end in \r\n, so the first data row begins two characters past the header's end.
  const std::string linha = c.Saida.substr(c.Saida.find("\r\n") + 2);
  // "13/12/2026 10:00:00;SP;NFe;producao;https://...;falha;108;\"Paralisado; volta às 14h\";;0,153;..."
  EXPECT_TRUE(
      std::regex_search(linha, std::regex("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2};SP;NFe;producao;")))
      << linha;
  EXPECT_NE(linha.find(";108;\"Paralisado; volta às 14h\";"), std::string::npos) << linha;
  // The duration in seconds has three decimals after a comma, for example 0,153.
  EXPECT_TRUE(std::regex_search(linha, std::regex(";\\d+,\\d{3};")))
      << "seconds with a decimal comma: " << linha;
  // The search starts at ";falha;" because the endpoint before it holds dots of its own.
  EXPECT_EQ(linha.find('.', linha.find(";falha;")), std::string::npos) << "no decimal point: " << linha;

  // The plain CSV is left as programs read it: no mark, ',' between fields, a ';' nothing to quote.
  const TSaida p = Relatorio({"--csv"});
  EXPECT_EQ(p.Saida.rfind("momento,uf,", 0), 0u) << p.Saida;
  // In the plain CSV the ';' needs no quoting, as ',' is the separator.
  EXPECT_NE(p.Saida.find(",108,Paralisado; volta às 14h,"), std::string::npos) << p.Saida;
}

TEST_F(HistoricoLinha, PictureAsSvgAndPngWithoutADisplay) {
  Simular({.Regras = {"servico=nfe n=1 cstat=108"}});
  ASSERT_EQ(Rodar({"--uf", "SP", "--familias", "NFe,CTe"}).Codigo, 1);
  ASSERT_EQ(Rodar({"--uf", "SP", "--familias", "NFe,CTe"}).Codigo, 0);
  ::unsetenv("DISPLAY"), ::unsetenv("WAYLAND_DISPLAY");

  // An upper-case .PNG extension must still choose PNG.
  const fs::path svg = FPasta / "sp.svg", png = FPasta / "sp.PNG";
  const TSaida s = Relatorio({"--uf", "SP", "--grafico", svg.string()});
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  const std::string texto = teste::LerArquivo(svg);
  // xmllint returns 0 only for well-formed XML; its messages go to a file that is printed on
  // failure.
  EXPECT_EQ(cli::Rodar({"/usr/bin/xmllint", "--noout", svg.string()}, (FPasta / "xmllint").string()), 0)
      << teste::LerArquivo(FPasta / "xmllint");
  for (const char* trecho :
       {"data-familia=\"NFe\"", "data-familia=\"CTe\"", "NFe (2, 1 falhas)", "CTe (2, 0 falhas)"})
    EXPECT_NE(texto.find(trecho), std::string::npos) << trecho;
  std::size_t falhas = 0;
  // Each search starts one character past the last hit, counting every failure mark.
  for (std::size_t p = texto.find("class=\"falha\""); p != std::string::npos;
       p = texto.find("class=\"falha\"", p + 1))
    ++falhas;
  EXPECT_EQ(falhas, 1u) << "one failed check, one mark";

  ASSERT_EQ(Relatorio({"--uf", "SP", "--grafico", png.string()}).Codigo, 0);
  const std::string bytes = teste::LerArquivo(png);
  // More than 24 bytes are needed so that be32(20) can read bytes 20 to 23.
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Reads a big-endian 32-bit value; 16 is the 8-byte PNG signature plus the 4-byte length and
  // 4-byte type of the first chunk.
  const auto be32 = [&](std::size_t i) {
    return (static_cast<unsigned char>(bytes[i]) << 24) | (static_cast<unsigned char>(bytes[i + 1]) << 16) |
           (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
  };
  EXPECT_EQ(be32(16), 900u);  // IHDR width and height: the SVG's size
  EXPECT_EQ(be32(20), 420u);

  struct TCaso {
    const char* nome;
    std::vector<std::string> args;
    const char* erro;
  };
  const fs::path fifo = FPasta / "fifo.svg";
  const std::string erroFifo = "Gráfico: não foi possível gravar " + fifo.string() +
                               ": o destino é um FIFO, não um arquivo comum; nada foi alterado";
  const TCaso casos[] = {
      {"sem UF", {"--grafico", (FPasta / "x.svg").string()}, "--grafico exige uma UF (--uf)"},
      {"duas UFs",
       {"--uf", "SP,MG", "--grafico", (FPasta / "x.svg").string()},
       "--grafico exige uma UF (--uf)"},
      {"extensão",
       {"--uf", "SP", "--grafico", (FPasta / "x.gif").string()},
       "Gráfico: use um arquivo .svg ou .png"},
      {"pasta inexistente",
       {"--uf", "SP", "--grafico", (FPasta / "nao/x.svg").string()},
       "Gráfico: não foi possível gravar"},
      {"FIFO", {"--uf", "SP", "--grafico", fifo.string()}, erroFifo.c_str()},
  };
  // The FIFO must exist before the cases run, and the last case writes to it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const TCaso& c : casos) {
    const TSaida e = Relatorio(c.args);
    // Every refused picture exits with 2.
    EXPECT_EQ(e.Codigo, 2) << c.nome;
    EXPECT_NE(e.Erros.find(c.erro), std::string::npos) << c.nome << ": " << e.Erros;
  }
  // The refusal leaves the pipe in place, not replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo)) << "a pipe stays a pipe";
}

TEST_F(HistoricoLinha, ReportRefusesBadWindowsAndMissingFileWithOneLine) {
  struct TCaso {
    const char* nome;
    std::vector<std::string> args;
    const char* trecho;
  };
  // The missing-file case passes no options, because no run in this test wrote Arquivo().
  const TCaso casos[] = {
      {"desde malformado", {"--desde", "sete dias"}, "Valor inválido para --desde: sete dias"},
      {"ate antes de desde", {"--desde", "2026-12-10", "--ate", "2026-12-01"}, "--ate é anterior a --desde"},
      {"json e csv", {"--json", "--csv"}, "Use --json ou --csv"},
      {"planilha sem csv", {"--planilha"}, "--planilha exige --csv"},
      {"uf desconhecida", {"--uf", "SP,XX"}, "UF desconhecida: XX"},
      {"arquivo ausente", {}, "Histórico: arquivo não encontrado"},
  };
  for (const TCaso& c : casos) {
    const TSaida s = Relatorio(c.args);
    EXPECT_EQ(s.Codigo, 2) << c.nome;
    EXPECT_EQ(s.Saida, "") << c.nome;
    EXPECT_NE(s.Erros.find(c.trecho), std::string::npos) << c.nome << ": " << s.Erros;
    // Exactly one newline on stderr: the refusal is a single line.
    EXPECT_EQ(std::count(s.Erros.begin(), s.Erros.end(), '\n'), 1) << c.nome;
  }
}

TEST_F(HistoricoLinha, LockedDamagedOrOffHistoryLeavesOutputAndExitCodeAsTheyAre) {
  Simular();
  // Without --historico the run still writes the default file under XDG_DATA_HOME, which gives a
  // reference output to compare with.
  const TSaida referencia = Rodar({"--uf", "SP", "--cores", "nao"}, false);
  ASSERT_EQ(referencia.Codigo, 0) << referencia.Erros;
  EXPECT_TRUE(fs::exists(FPasta / "dados/quorel/historico.sqlite")) << "the default file";

  // Declared outside the lambdas so the exclusive transaction stays open while the first case's
  // run executes, until the next case resets it.
  std::unique_ptr<historico::TBancoSqlite> outro;
  struct TCaso {
    const char* nome;
    std::function<void()> preparar;
    std::vector<std::string> args;
    const char* aviso;  // nullptr: no warning at all
  };
  // The cases run in order, and each prepares on top of what the previous one left.
  const TCaso casos[] = {
      {"bloqueado por outro programa",
       [&] {
         { THistorico criar(Arquivo()); }
         outro = std::make_unique<historico::TBancoSqlite>(Arquivo(), false);
         // The lock is held for the whole child run, so its write must fail.
         outro->Executar("BEGIN EXCLUSIVE");
       },
       {},
       "database is locked"},
      {"danificado",
       [&] {
         // Closing the other connection first releases the lock before the file is damaged.
         outro.reset();
         // The WAL and SHM files are removed first, then the file is overwritten with 4096 bytes
         // of filler that is not a database.
         fs::remove(Arquivo().string() + "-wal"), fs::remove(Arquivo().string() + "-shm");
         std::ofstream(Arquivo(), std::ios::trunc) << std::string(4096, 'Q');
       },
       {},
       "file is not a database"},
      // Read as a database, a FIFO would hold the run for ever (and a device, as root, would get a
      // journal beside it).
      {"FIFO no lugar do arquivo",
       [&] {
         // The database and both companion files are removed, since mkfifo fails on an existing
         // path.
         for (const char* sufixo : {"", "-wal", "-shm"}) fs::remove(Arquivo().string() + sufixo);
         ASSERT_EQ(::mkfifo(Arquivo().c_str(), 0600), 0);
       },
       {},
       "é um FIFO, não um arquivo comum; nada foi alterado"},
      {"desligado", [&] { fs::remove(Arquivo()); }, {"--sem-historico"}, nullptr},
  };
  for (const TCaso& c : casos) {
    c.preparar();
    std::vector<std::string> args = {"--uf", "SP", "--cores", "nao"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Only the case without a warning runs without --historico, and it adds --sem-historico
    // instead.
    const bool comArquivo = c.aviso != nullptr;
    const TSaida s = Rodar(args, comArquivo);
    EXPECT_EQ(s.Codigo, 0) << c.nome;
    // The table is the same but for each call's duration.
    EXPECT_NE(s.Saida.find("MDFe: Serviço em Operação"), std::string::npos) << c.nome;
    // Durations differ between runs, so only the number of lines is compared with the reference.
    EXPECT_EQ(std::count(s.Saida.begin(), s.Saida.end(), '\n'),
              std::count(referencia.Saida.begin(), referencia.Saida.end(), '\n'))
        << c.nome;
    if (c.aviso) {
      EXPECT_EQ(std::count(s.Erros.begin(), s.Erros.end(), '\n'), 1) << c.nome << ": " << s.Erros;
      // The warning is one line with a fixed prefix that names the history.
      EXPECT_EQ(s.Erros.rfind("quorel-status: aviso: Histórico: ", 0), 0u) << c.nome << ": " << s.Erros;
      EXPECT_NE(s.Erros.find(c.aviso), std::string::npos) << c.nome << ": " << s.Erros;
    } else {
      EXPECT_EQ(s.Erros, "") << c.nome;
      // With history switched off, the file removed in preparar must not come back.
      EXPECT_FALSE(fs::exists(Arquivo())) << c.nome;
    }
  }
}

// What a run keeps is the user's alone whatever the umask: the history (certificate serials and
// endpoints) and the logs (every request and reply). The data folder and history an earlier release
// left open are tightened.
TEST_F(HistoricoLinha, QuorelsFoldersAndFilesAreTheUsersAlone) {
  Simular();
  const fs::path dados = FPasta / "dados/quorel";
  // The folder and history are created with open modes first, so the run must tighten existing
  // ones, not only create new ones.
  fs::create_directories(dados);
  ::chmod(dados.c_str(), 0755);
  { THistorico criar(dados / "historico.sqlite"); }
  ::chmod((dados / "historico.sqlite").c_str(), 0644);
  // With umask 022, new files would be readable by group and others; the program must still make
  // them owner-only. The old umask is restored right after the run.
  const mode_t antes = ::umask(022);  // the child inherits it
  const TSaida s = Rodar({"--uf", "SP", "--familias", "NFe"}, false);
  ::umask(antes);
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  // Only the permission bits are compared, ignoring file type and special bits.
  const auto modo = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  const fs::perms so = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(modo(dados), fs::perms::owner_all);
  EXPECT_EQ(modo(dados / "historico.sqlite"), so);
  // One UF and one family give one row in the default history.
  EXPECT_EQ(Linhas(dados / "historico.sqlite").size(), 1u);
  std::size_t logs = 0;
  EXPECT_EQ(modo(FPasta / "Logs"), fs::perms::owner_all);
  for (const auto& e : fs::recursive_directory_iterator(FPasta / "Logs")) {
    EXPECT_EQ(modo(e.path()), e.is_directory() ? fs::perms::owner_all : so) << e.path();
    logs += e.is_regular_file();
  }
  EXPECT_GE(logs, 2u) << "request and reply";
}

// --todas-ufs with MDFe alone gives a panorama round.
TEST_F(HistoricoLinha, PanoramaRoundAppendsOneRowPerUf) {
  Simular();
  const TSaida s = Rodar({"--todas-ufs", "--familias", "MDFe", "--json"});
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  const auto v = Linhas(Arquivo());
  // Twenty-seven rows: one per UF for the single family.
  ASSERT_EQ(v.size(), 27u);
  for (const TRegistroHistorico& r : v) {
    EXPECT_EQ(NomeOrigem(r.Origem), "panorama") << r.UF;
    EXPECT_EQ(r.cStat, 107) << r.UF;
    // Panorama rows record the certificate serial too.
    EXPECT_FALSE(r.SerieCertificado.empty()) << r.UF;
  }
}

}  // namespace
}  // namespace quorel::cli
