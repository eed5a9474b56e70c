// quorel-status as a user runs it: the executable against the local SEFAZ simulator, with a
// services INI pointing every address at it and the internet probe on loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/Demonstracao.h"
#include "cli/ProcessoFilho.h"
#include "tests/cli/RodarQuorelStatus.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/PortaLocal.h"
#include "tests/support/SimuladorSefaz.h"
#include "xml/Processo.h"

namespace quorel::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using teste::RodarQuorelStatus;
using teste::TSaida;
using teste::TSimuladorSefaz;

// A loopback port nothing listens on, kept bound (not listening) for the whole process: a port only
// released could be taken at once by the simulator of a test running in parallel, which would then
// receive this test's requests.
int PortaFechada() {
  static const teste::TPortaLocal porta(false);
  return porta.Porta();
}

class QuorelStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUOREL_TESTE_SENHA", "senha123", 1);
    ::setenv("QUOREL_PKCS11_MODULE", "", 1);
    ::setenv("XDG_DATA_HOME", (FPasta / "dados").c_str(), 1);  // the runs' history stays here
  }

  // The simulator, and a services INI pointing at it.
  void Simular(TSimuladorSefaz::TOpcoes o = {}) {
    FSim = std::make_unique<TSimuladorSefaz>(std::move(o));
    std::ofstream(FPasta / "servicos.ini") << IniApontandoPara(FSim->Porta());
  }

  std::vector<std::string> Base() const {
    return {"--pfx",          TSimuladorSefaz::PastaPki() + "/client-aes.pfx",
            "--senha-env",    "QUOREL_TESTE_SENHA",
            "--servicos",     (FPasta / "servicos.ini").string(),
            "--logs",         (FPasta / "Logs").string(),
            "--sonda",        "127.0.0.1:" + std::to_string(FSim ? FSim->Porta() : PortaFechada()),
            "--tempo-limite", "5000"};
  }

  // Runs the executable; one that has not ended after `limite` is stopped and reported (exit -1).
  TSaida Rodar(std::vector<std::string> args, bool base = true,
               std::chrono::milliseconds limite = std::chrono::minutes(5)) {
    std::vector<std::string> argv = base ? Base() : std::vector<std::string>{};
    argv.insert(argv.end(), args.begin(), args.end());
    return RodarQuorelStatus(argv, FPasta, limite);
  }

  static const json& Linha(const json& j, const std::string& etapa) {
    for (const json& l : j["checagens"])
      if (l["etapa"] == etapa) return l;
    throw std::runtime_error("sem etapa " + etapa);
  }

  teste::TPastaTemporaria FTemporaria;
  const fs::path FPasta = FTemporaria.Caminho();
  std::unique_ptr<TSimuladorSefaz> FSim;
};

TEST_F(QuorelStatus, AllGreenAsJsonWithEveryFieldAndTheFilesSaved) {
  Simular();
  const TSaida s = Rodar({"--uf", "SP", "--json"});
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  const json j = json::parse(s.Saida);
  EXPECT_EQ(j["uf"], "SP");
  EXPECT_TRUE(j["concluida"]);
  ASSERT_EQ(j["checagens"].size(), 6u);  // internet, certificate and the four default families
  EXPECT_EQ(Linha(j, "internet")["desfecho"], "sucesso");
  EXPECT_EQ(Linha(j, "certificado")["desfecho"], "sucesso");
  for (const char* f : {"NFe", "CTe", "NFCe", "MDFe"}) {
    const json& l = Linha(j, f);
    EXPECT_EQ(l["desfecho"], "sucesso") << f;
    EXPECT_EQ(l["cStat"], 107) << f;
    EXPECT_TRUE(l["chamadaFeita"]);
    EXPECT_EQ(l["texto"].get<std::string>().rfind(std::string(f) + ": ", 0), 0u) << l["texto"];
    EXPECT_EQ(l["url"].get<std::string>().rfind("https://127.0.0.1:", 0), 0u);
    for (const char* campo : {"xMotivo", "tMed", "dhRecbto", "versaoLayout", "duracaoMs", "erro", "falha"})
      EXPECT_TRUE(l.contains(campo)) << campo;
    EXPECT_TRUE(l["falha"].is_null());
  }
  EXPECT_EQ(Linha(j, "MDFe")["versaoLayout"], "3.00");
  EXPECT_EQ(Linha(j, "NFe")["versaoLayout"], "4.00");
  EXPECT_EQ(FSim->Requisicoes().size(), 4u);
  for (const char* sub : {"NFe", "CTe", "NFCe", "MDFe"})
    EXPECT_FALSE(fs::is_empty(FPasta / "Logs" / sub)) << sub;

  const TSaida tabela = Rodar({"--uf", "SP", "--cores", "nao"});
  EXPECT_EQ(tabela.Codigo, 0);
  EXPECT_NE(tabela.Saida.find("MDFe: Serviço em Operação"), std::string::npos) << tabela.Saida;
  EXPECT_NE(tabela.Saida.find("Processo Realizado. Verifique Resultados Obtidos!"), std::string::npos);
  EXPECT_EQ(tabela.Saida.find("\033["), std::string::npos);
  // The families asked only on request leave a default run as it always was: no check in the JSON, no
  // row in the table, no log folder.
  for (const char* f : {"NFCom", "NF3e", "BPe", "DCe"}) {
    EXPECT_THROW(Linha(j, f), std::runtime_error) << f;
    EXPECT_EQ(tabela.Saida.find(std::string(f) + ":"), std::string::npos) << f;
    EXPECT_FALSE(fs::exists(FPasta / "Logs" / f)) << f;
  }
}

// One UF with every family of the table against the strict simulator: the four of the design and
// NFCom, NF3e, BP-e and DC-e, each asked as the embedded table says.
TEST_F(QuorelStatus, OneUFWithEveryFamily) {
  Simular({.Estrito = true});
  const TSaida s = Rodar({"--uf", "SP", "--todas-familias", "--json"});
  ASSERT_EQ(s.Codigo, 0) << s.Erros << s.Saida;
  const json j = json::parse(s.Saida);
  EXPECT_TRUE(j["concluida"]);
  for (const char* f : {"NFe", "CTe", "NFCe", "MDFe", "NFCom", "NF3e", "BPe", "DCe"}) {
    SCOPED_TRACE(f);
    const json& l = Linha(j, f);
    EXPECT_EQ(l["desfecho"], "sucesso") << l.dump();
    EXPECT_EQ(l["cStat"], 107);
    EXPECT_EQ(l["texto"], std::string(f) + ": Serviço em Operação");
    EXPECT_FALSE(fs::is_empty(FPasta / "Logs" / f));
  }
  for (const char* f : {"NFCom", "NF3e", "BPe", "DCe"}) EXPECT_EQ(Linha(j, f)["versaoLayout"], "1.00") << f;
  EXPECT_EQ(FSim->Requisicoes().size(), 8u);

  const TSaida tabela = Rodar({"--uf", "SP", "--todas-familias", "--cores", "nao"});
  EXPECT_EQ(tabela.Codigo, 0) << tabela.Erros;
  for (const char* f : {"NFCom", "NF3e", "BPe", "DCe"})
    EXPECT_NE(tabela.Saida.find(std::string(f) + ": Serviço em Operação"), std::string::npos) << tabela.Saida;
}

// The simulator's certificate comes from the test PKI's own root: every post records that the server
// did not prove itself, without changing a row; strict mode (the option or the settings file) makes
// it a failure of layer tls-servidor before the request goes out. The test certificate is no
// ICP-Brasil one: a note, the row unchanged.
TEST_F(QuorelStatus, ServerTrustIsShownAndStrictModeRefusesAnUnprovenServer) {
  Simular();
  const std::string servidor = "127.0.0.1:" + std::to_string(FSim->Porta());
  const TSaida padrao = Rodar({"--uf", "SP", "--familias", "NFe", "--json"});
  ASSERT_EQ(padrao.Codigo, 0) << padrao.Erros;
  const json j = json::parse(padrao.Saida);
  const json& nfe = Linha(j, "NFe");
  EXPECT_EQ(nfe["desfecho"], "sucesso");
  ASSERT_TRUE(nfe["servidor"].is_object()) << nfe.dump();
  EXPECT_FALSE(nfe["servidor"]["verificado"]);
  EXPECT_EQ(nfe["servidor"]["motivo"].get<std::string>().rfind("emissor desconhecido", 0), 0u) << nfe.dump();
  EXPECT_NE(nfe["servidor"]["emissor"].get<std::string>().find("CN=AC TESTE RFB"), std::string::npos);
  EXPECT_FALSE(nfe["servidor"]["validade"].get<std::string>().empty());
  EXPECT_EQ(
      j["servidoresNaoVerificados"].get<std::string>().rfind("1 servidor não verificado: " + servidor, 0), 0u)
      << j["servidoresNaoVerificados"];
  const json& cert = Linha(j, "certificado");
  EXPECT_EQ(cert["desfecho"], "sucesso");
  EXPECT_FALSE(cert["icpBrasil"]);
  EXPECT_EQ(cert["avisoICPBrasil"],
            "Certificado não emitido pela ICP-Brasil: SEFAZ recusará documentos assinados com ele");

  const TSaida tabela = Rodar({"--uf", "SP", "--familias", "NFe", "--cores", "nao"});
  EXPECT_EQ(tabela.Codigo, 0);
  EXPECT_NE(tabela.Saida.find("NFe: Serviço em Operação"), std::string::npos) << tabela.Saida;
  EXPECT_NE(tabela.Saida.find("⚠ 1 servidor não verificado: " + servidor + " (emissor desconhecido"),
            std::string::npos)
      << tabela.Saida;
  EXPECT_NE(tabela.Saida.find("aviso: Certificado não emitido pela ICP-Brasil"), std::string::npos);
  EXPECT_EQ(FSim->Requisicoes().size(), 2u);

  struct Caso {
    const char* nome;
    std::vector<std::string> args;
    bool arquivo;  // strict mode from internet-settings.ini
  };
  const Caso casos[] = {{"opcao --verificar-servidor", {"--verificar-servidor"}, false},
                        {"VerificarServidor=1 no internet-settings.ini", {}, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path config = FPasta / "config";
    fs::remove_all(config);
    if (c.arquivo) {
      fs::create_directories(config / "quorel");
      std::ofstream(config / "quorel" / "internet-settings.ini")
          << "[Software\\Quorel\\Transporte]\nVerificarServidor=1\n";
    }
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::vector<std::string> args = {"--uf", "SP", "--familias", "NFe", "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TSaida estrito = Rodar(args);
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(estrito.Codigo, 1) << estrito.Erros;
    const json e = json::parse(estrito.Saida);
    const json& l = Linha(e, "NFe");
    ASSERT_TRUE(l["falha"].is_object()) << l.dump();
    EXPECT_EQ(l["falha"]["camada"], "tls-servidor");
    EXPECT_EQ(l["falha"]["texto"].get<std::string>().rfind(
                  "Servidor não comprovou sua identidade: emissor desconhecido", 0),
              0u)
        << l["falha"]["texto"];
    EXPECT_TRUE(l["servidor"]["recusado"]);
  }
  EXPECT_EQ(FSim->Requisicoes().size(), 2u) << "a refused server got the request";
}

// Every field of the reply reaches the JSON, and every time keeps a UTC offset: the server's times
// exactly as written, the certificate's expiry with the machine's offset.
TEST_F(QuorelStatus, JsonKeepsEveryReplyFieldAndTimesWithTheirOffset) {
  Simular({.Regras = {"servico=mdfe dhretorno=2020-02-19T15:00:00-04:00 xobs=\"volta logo\""},
           .Agora = "2020-02-19T14:42:43-04:00"});
  const TSaida s = Rodar({"--uf", "SP", "--json", "--familias", "NFe,MDFe"});
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  const json j = json::parse(s.Saida);
  for (const char* f : {"NFe", "MDFe"}) {
    const json& l = Linha(j, f);
    EXPECT_EQ(l["dhRecbto"], "2020-02-19T14:42:43-04:00") << f;
    EXPECT_EQ(l["verAplic"], "QUOREL-SIM-1.0") << f;
    EXPECT_EQ(l["tpAmb"], "1") << f;
    EXPECT_EQ(l["cUF"], 35) << f;
    EXPECT_EQ(l["versao"], std::string(f) == "NFe" ? "4.00" : "3.00") << f;
  }
  EXPECT_EQ(Linha(j, "MDFe")["dhRetorno"], "2020-02-19T15:00:00-04:00");
  EXPECT_EQ(Linha(j, "MDFe")["xObs"], "volta logo");
  EXPECT_EQ(Linha(j, "NFe")["dhRetorno"], "");
  const std::string vencimento = Linha(j, "certificado")["vencimento"];
  ASSERT_EQ(vencimento.size(), 25u) << vencimento;  // YYYY-MM-DDThh:mm:ss±hh:mm
  EXPECT_TRUE(vencimento[19] == '+' || vencimento[19] == '-') << vencimento;
  EXPECT_EQ(vencimento[22], ':') << vencimento;
}

TEST_F(QuorelStatus, EachFailureLayerIsNamedAndExitsOne) {
  struct Caso {
    const char* regra;
    const char* camada;
  };
  for (const Caso& c : {Caso{"cstat=108", "cstat"}, Caso{"http=503", "http"}, Caso{"falha=soap", "soap"},
                        Caso{"falha=tls", "tls"}, Caso{"falha=reset", "http"}}) {
    SCOPED_TRACE(c.regra);
    Simular({.Regras = {std::string("servico=cte ") + c.regra}});
    const TSaida s = Rodar({"--uf", "SP", "--json", "--familias", "CTe"});
    ASSERT_EQ(s.Codigo, 1) << s.Erros;
    const json j = json::parse(s.Saida);
    const json& l = Linha(j, "CTe");
    ASSERT_TRUE(l["falha"].is_object()) << l.dump();
    EXPECT_EQ(l["falha"]["camada"], c.camada) << l.dump();
  }
}

TEST_F(QuorelStatus, ServerDownIsATcpFaultAndOfflineIsContingency) {
  // Services at a closed loopback port; the probe at another open one or a closed one.
  std::ofstream(FPasta / "servicos.ini") << IniApontandoPara(PortaFechada());
  TSimuladorSefaz sonda;
  const TSaida s = Rodar(
      {"--uf", "SP", "--json", "--familias", "NFe", "--sonda", "127.0.0.1:" + std::to_string(sonda.Porta())});
  ASSERT_EQ(s.Codigo, 1) << s.Erros;
  const json j = json::parse(s.Saida);
  const json& nfe = Linha(j, "NFe");
  ASSERT_TRUE(nfe["falha"].is_object()) << nfe.dump();
  EXPECT_EQ(nfe["falha"]["camada"], "conexao-tcp") << nfe.dump();

  const TSaida offline = Rodar({"--uf", "SP", "--json", "--familias", "NFe"});  // probe at a closed port
  ASSERT_EQ(offline.Codigo, 1) << offline.Erros;
  const json jo = json::parse(offline.Saida);
  EXPECT_EQ(Linha(jo, "NFe")["desfecho"], "contingencia");
}

TEST_F(QuorelStatus, PanoramaAsksEachEndpointOnceAndSharesTheAnswer) {
  Simular();
  const TSaida s = Rodar({"--todas-ufs", "--json", "--familias", "NFe,MDFe"});
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  const json j = json::parse(s.Saida);
  const auto& endpoints = j["endpoints"];
  EXPECT_EQ(FSim->Requisicoes().size(), endpoints.size());
  std::size_t celulas = 0, maior = 0;
  for (const json& e : endpoints) {
    celulas += e["atende"].size();
    maior = std::max(maior, e["atende"].size());
    EXPECT_EQ(e["cStat"], 107);
  }
  EXPECT_EQ(celulas, 2u * 27u);
  EXPECT_GE(maior, 10u);  // SVRS and the national MDF-e service answer for many UFs
  EXPECT_LT(endpoints.size(), 27u);
  ASSERT_EQ(j["ufs"].size(), 27u);
  EXPECT_EQ(j["ufs"]["AC"]["NFe"]["estado"], "em-operacao");
  EXPECT_FALSE(j["ufs"]["AC"].contains("CTe"));

  const TSaida matriz = Rodar({"--todas-ufs", "--cores", "nao"});
  EXPECT_NE(matriz.Saida.find("TO   ✔ 107"), std::string::npos) << matriz.Saida;
}

// The rules hold for every repetition, whatever paces it: --rodadas alone repeats at once (a watch's
// --intervalo is never below the rules' 180 s).
TEST_F(QuorelStatus, LoopKeepsTheRateRulesAndBacksOffAfter656) {
  struct TCaso {
    const char* regra;
    const char* motivo;
  };
  const TCaso casos[] = {
      {"cstat=656", "cstat-656"},
      {"cstat=107", "intervalo-minimo"},
  };
  for (const auto& [regra, motivo] : casos) {
    SCOPED_TRACE(regra);
    Simular({.Regras = {std::string("servico=mdfe ") + regra}});
    const TSaida s = Rodar({"--todas-ufs", "--json", "--familias", "MDFe", "--rodadas", "2"});
    std::istringstream linhas(s.Saida);
    std::string r1, r2;
    std::getline(linhas, r1), std::getline(linhas, r2);
    ASSERT_FALSE(r2.empty()) << s.Saida << s.Erros;
    const json segunda = json::parse(r2);
    const std::size_t n = segunda["endpoints"].size();
    EXPECT_EQ(FSim->Requisicoes().size(), n);  // the second round asked nothing
    for (const json& e : segunda["endpoints"]) {
      EXPECT_EQ(e["adiamento"], motivo);
      EXPECT_GT(e["esperaSeg"].get<int>(), std::string(motivo) == "cstat-656" ? 3500 : 170);
    }
  }
}

TEST_F(QuorelStatus, BadInputIsOneLineOnStderrExitTwoAndNoOutput) {
  Simular();
  const std::string pki = TSimuladorSefaz::PastaPki();
  ::setenv("QUOREL_TESTE_SENHA_ERRADA", "errada", 1);
  struct Caso {
    std::vector<std::string> args;
    const char* trecho;
  };
  const std::vector<Caso> casos = {
      {{"--uf", "XX"}, "UF desconhecida"},
      {{"--familias", "NFX"}, "Família desconhecida"},
      {{"--pfx", (FPasta / "nao-existe.pfx").string()}, "Arquivo PFX"},
      {{"--senha-env", "QUOREL_TESTE_SENHA_ERRADA"}, ""},
      {{"--servicos", (FPasta / "nao-existe.ini").string()}, "Arquivo de serviços"},
      {{"--logs", "/proc/quorel-logs"}, "Pasta de logs"},
      {{"--proxy", "127.0.0.1:" + std::to_string(PortaFechada())}, ""},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const TSaida s = Rodar(args);
    SCOPED_TRACE(s.Erros);
    EXPECT_EQ(s.Codigo, 2) << s.Saida;
    EXPECT_TRUE(s.Saida.empty()) << s.Saida;
    EXPECT_EQ(s.Erros.rfind("quorel-status: ", 0), 0u);
    EXPECT_EQ(std::count(s.Erros.begin(), s.Erros.end(), '\n'), 1);
    EXPECT_NE(s.Erros.find(c.trecho), std::string::npos);
  }
}

// One endpoint answering bytes that are not UTF-8 and terminal controls spoils nothing: every round
// of the loop prints its whole 27-UF JSON, the other endpoints keep their answers, and the matrix
// shows the server's text visibly.
TEST_F(QuorelStatus, PanoramaSurvivesOneEndpointsHostileText) {
  Simular({.Regras = {"servico=mdfe cstat=108 xmotivo=\"Servi\\xe7o \\xff\\x1b[2J\\x1b]0;x\\x07 fim\""}});
  const TSaida s = Rodar({"--todas-ufs", "--json", "--familias", "NFe,MDFe", "--rodadas", "2"});
  EXPECT_EQ(s.Codigo, 1) << s.Erros;
  std::istringstream linhas(s.Saida);
  int rodadas = 0;
  for (std::string linha; std::getline(linhas, linha);) {
    ++rodadas;
    json j;
    ASSERT_NO_THROW(j = json::parse(linha)) << linha;
    ASSERT_EQ(j["ufs"].size(), 27u);
    EXPECT_EQ(j["ufs"]["SP"]["NFe"]["estado"], "em-operacao");
    EXPECT_EQ(j["ufs"]["SP"]["MDFe"]["estado"], "falha");
    for (const json& e : j["endpoints"])
      if (e["familia"] == "MDFe" && rodadas == 1) {
        EXPECT_EQ(e["xMotivo"], "Servi\xC3\xA7o \xC3\xBF\x1b[2J\x1b]0;x\x07 fim") << e.dump();
      }
  }
  EXPECT_EQ(rodadas, 2) << s.Saida << s.Erros;

  const TSaida m = Rodar({"--todas-ufs", "--familias", "NFe,MDFe", "--cores", "nao"});
  for (const char ch : m.Saida)
    EXPECT_FALSE((static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F) << m.Saida;
  EXPECT_NE(m.Saida.find("Servi\xC3\xA7o \xC3\xBF\\x1B[2J\\x1B]0;x\\x07 fim"), std::string::npos) << m.Saida;
}

// Every fault a server or the network can throw at one call ends in its defined outcome, well within
// a bound of a few time-outs (a stalled call is stopped and reported), with the request and whatever
// reply came kept under Logs/, and nothing from the server printed raw, as JSON or as the table.
// A disk that takes no more bytes (here a file-size limit of zero, which a full disk answers alike:
// every write fails) keeps no log, yet the SEFAZ's answers are the result: one UF in operation exits
// 0 and the panorama shows its cells answered; the lost logs are told once on stderr and in `avisos`.
TEST_F(QuorelStatus, ALogThatCannotBeKeptNeverTurnsAnAnswerIntoAFailure) {
  Simular();
  const auto rodar = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"",
                                     QUOREL_BINARY_DIR "/bin/quorel-status", "--sem-historico"};
    for (const std::string& a : Base()) argv.push_back(a);
    argv.insert(argv.end(), args.begin(), args.end());
    auto p = std::make_unique<TProcesso>(TOpcoesProcesso{.Argv = argv,
                                                         .Saida = TDestinoSaida::dsCapturada,
                                                         .Erros = TDestinoSaida::dsCapturada,
                                                         .LimiteCaptura = std::size_t{4} << 20});
    EXPECT_EQ(p->EsperarOuParar(std::chrono::minutes(2)), 0) << p->Erros();
    return p;
  };
  const auto umaUF = rodar({"--uf", "SP", "--json"});
  const json j = json::parse(umaUF->Saida());
  EXPECT_EQ(Linha(j, "NFe")["cStat"], 107);
  EXPECT_EQ(Linha(j, "NFe")["desfecho"], "sucesso");
  ASSERT_FALSE(j["avisos"].empty());
  const std::string aviso = "Log da chamada não gravado (o resultado vale): ";
  EXPECT_EQ(umaUF->Erros().find(aviso), umaUF->Erros().rfind(aviso)) << "told more than once";
  EXPECT_NE(umaUF->Erros().find(aviso), std::string::npos) << umaUF->Erros();

  const auto panorama = rodar({"--todas-ufs", "--familias", "NFe", "--json"});
  const json p = json::parse(panorama->Saida());
  EXPECT_EQ(p["ufs"]["SP"]["NFe"]["estado"], "em-operacao");
  EXPECT_FALSE(p["avisos"].empty());
}

TEST_F(QuorelStatus, FaultMatrixEndsDefinedKeepsLogsAndPrintsNothingRaw) {
  struct Caso {
    const char* nome;
    std::vector<std::string> regras;
    int codigo;                     // exit status
    const char* desfecho;           // of the NF-e row
    const char* camada;             // failing layer; "" when none
    bool respostaNoLog;             // a reply file (-sta.xml / -sta.txt) is kept
    const char* trechoTabela = "";  // shown in the table (visibly)
    std::string caCliente = {};
    bool portaFechada = false;
    // TLS 1.2: the server's refusal of the certificate arrives inside the handshake, as the real
    // authorisers send it (under TLS 1.3 it comes after, as a failed send).
    std::string tlsMax = {};
  };
  const std::string pki = TSimuladorSefaz::PastaPki();
  const std::vector<Caso> casos = {
      {"Recusada", {}, 1, "erro", "conexao-tcp", false, "", {}, true},
      {"SilencioAposAceitar", {"falha=silencio"}, 1, "erro", "http", false},
      {"LixoTLS", {"falha=tls"}, 1, "erro", "tls", false},
      {"CertificadoRecusado",
       {},
       1,
       "erro",
       "tls",
       false,
       "recusou o certificado",
       pki + "/server.crt",
       false,
       "1.2"},
      {"Http404", {"http=404"}, 1, "erro", "http", true},
      {"Http500", {"http=500"}, 1, "falha", "soap", true},
      {"Http503", {"http=503"}, 1, "erro", "http", true},
      {"FalhaSoap",
       {"falha=soap"},
       1,
       "falha",
       "soap",
       true,
       "SOAP Fault: Server was unable to process request. ---> Falha simulada"},
      {"PaginaHtml", {"falha=html"}, 1, "erro", "http", true},
      {"TextoPuro", {"falha=texto"}, 1, "erro", "http", true},
      {"Vazia", {"falha=vazio"}, 1, "falha", "soap", true, "resposta vazia"},
      {"Truncada", {"falha=truncado"}, 1, "erro", "http", false},
      {"Enorme", {"falha=enorme tamanho=17M"}, 1, "erro", "http", false},
      {"Lixo", {"falha=lixo"}, 1, "falha", "soap", true},
      {"Reset", {"falha=reset"}, 1, "erro", "http", false},
      {"Gotejando", {"falha=gotejar gota=300"}, 1, "erro", "http", false},
      {"Atrasada", {"atraso=3500"}, 1, "erro", "http", false},
      {"SemEnvelope", {"falha=nua"}, 0, "sucesso", "", true},
      {"InundacaoDeEntidades", {"falha=entidades tamanho=800K"}, 0, "sucesso", "", true},
      {"CStatNegativo",
       {"cstatbruto=-107"},
       1,
       "falha",
       "soap",
       true,
       "NFe: Resposta SOAP: cStat inválido na resposta: '-107' (xMotivo: Serviço em Operação)"},
      {"CStatEntreBrancos", {"cstatbruto=\" 107 \""}, 0, "sucesso", "", true, "NFe: Serviço em Operação"},
      {"CStatComLetraO", {"cstatbruto=1O7"}, 1, "falha", "soap", true, "cStat inválido"},
      {"UTF8Invalido",
       {"cstat=108 xmotivo=\"Servi\\xe7o Paralisado \\xff\""},
       1,
       "falha",
       "cstat",
       true,
       "Servi\xC3\xA7o Paralisado \xC3\xBF"},
      {"Controles",
       {"cstat=108 xmotivo=\"Falha \\x1b[2J\\x1b]0;forjado\\x07fim\\x0d\\x0a  \\x9b31m\""},
       1,
       "falha",
       "cstat",
       true,
       "Falha \\x1B[2J\\x1B]0;forjado\\x07fim"},
      {"ControlesPorReferencia",
       {"cstat=108 xmotivo=\"Falha &#x1b;[2J&#x7;ok\""},
       1,
       "falha",
       "cstat",
       true,
       "Falha \\x1B[2J\\x07ok"},
  };
  constexpr auto kLimite = std::chrono::seconds(20);  // a few time-outs of 1 s each, and start-up
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    FSim.reset();
    if (c.portaFechada) {
      std::ofstream(FPasta / "servicos.ini") << IniApontandoPara(PortaFechada());
    } else {
      Simular({.Regras = c.regras, .TlsMax = c.tlsMax, .CaCliente = c.caCliente});
    }
    fs::remove_all(FPasta / "Logs");
    const std::vector<std::string> args = {"--uf", "SP", "--familias", "NFe", "--tempo-limite", "1000"};
    // The probe needs a listener even when the services are down.
    std::unique_ptr<TSimuladorSefaz> sonda = c.portaFechada ? std::make_unique<TSimuladorSefaz>() : nullptr;
    std::vector<std::string> jsonArgs = args;
    jsonArgs.push_back("--json");
    if (sonda) jsonArgs.insert(jsonArgs.end(), {"--sonda", "127.0.0.1:" + std::to_string(sonda->Porta())});
    const TSaida s = Rodar(jsonArgs, true, kLimite);
    ASSERT_NE(s.Codigo, -1) << "não terminou no limite";
    EXPECT_EQ(s.Codigo, c.codigo) << s.Erros << s.Saida;
    json j;
    ASSERT_NO_THROW(j = json::parse(s.Saida)) << s.Saida;
    const json& l = Linha(j, "NFe");
    EXPECT_EQ(l["desfecho"], c.desfecho) << l.dump();
    EXPECT_EQ(l["falha"].is_null() ? std::string() : l["falha"]["camada"].get<std::string>(), c.camada)
        << l.dump();
    if (std::string(c.nome) == "CertificadoRecusado") {
      EXPECT_TRUE(l["falha"]["certificadoRecusado"]) << l.dump();
    }
    for (const char ch : s.Saida)
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << "byte de controle no JSON";

    // Logs: the request always; the reply whenever one came to be read; no file of a bare declaration.
    bool pedido = false, resposta = false;
    for (const auto& e : fs::directory_iterator(FPasta / "Logs" / "NFe")) {
      const std::string nome = e.path().filename().string();
      pedido = pedido || nome.ends_with("-ped-sta.xml");
      resposta = resposta || (!nome.ends_with("-ped-sta.xml") &&
                              (nome.ends_with("-sta.xml") || nome.ends_with("-sta.txt")));
      const std::string conteudo = teste::LerArquivo(e.path());
      EXPECT_FALSE(conteudo.ends_with("?>")) << nome << ": só a declaração";
    }
    EXPECT_TRUE(pedido);
    EXPECT_EQ(resposta, c.respostaNoLog) << "arquivo da resposta";

    std::vector<std::string> tabelaArgs = args;
    tabelaArgs.insert(tabelaArgs.end(), {"--cores", "nao"});
    if (sonda)
      tabelaArgs.insert(tabelaArgs.end(), {"--sonda", "127.0.0.1:" + std::to_string(sonda->Porta())});
    const TSaida t = Rodar(tabelaArgs, true, kLimite);
    ASSERT_NE(t.Codigo, -1) << "não terminou no limite";
    EXPECT_EQ(t.Codigo, c.codigo);
    for (const char ch : t.Saida)
      EXPECT_FALSE((static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F) << t.Saida;
    EXPECT_EQ(t.Saida.find("\xC2\x9B"), std::string::npos) << t.Saida;  // no C1 control either
    EXPECT_NE(t.Saida.find(c.trechoTabela), std::string::npos) << t.Saida;
  }
}

// A service's run: no option but --config, the PFX and its password handed as systemd credentials
// ($CREDENTIALS_DIRECTORY/quorel.pfx, quorel.senha), nothing secret on the line or in the file; the same
// file holding a password refused while any user of the machine can read it.
TEST_F(QuorelStatus, ConfigFileAndSystemdCredentialsRunACheckWithNothingSecretOnTheLine) {
  Simular();
  const fs::path credenciais = FPasta / "credenciais";
  fs::create_directories(credenciais);
  fs::copy_file(TSimuladorSefaz::PastaPki() + "/client-aes.pfx", credenciais / "quorel.pfx");
  std::ofstream(credenciais / "quorel.senha") << "senha123\n";
  const fs::path conf = FPasta / "monitor.conf";
  std::ofstream(conf) << "; monitor\nuf = SP\nfamilias = NFe\njson = sim\ntempo-limite = 5000\n"
                      << "servicos = " << (FPasta / "servicos.ini").string() << "\n"
                      << "logs = " << (FPasta / "Logs").string() << "\n"
                      << "sonda = 127.0.0.1:" << FSim->Porta() << "\n";
  fs::permissions(conf, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  ::setenv("CREDENTIALS_DIRECTORY", credenciais.c_str(), 1);
  const TSaida s = Rodar({"--config", conf.string()}, false);
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  const json j = json::parse(s.Saida);
  EXPECT_EQ(Linha(j, "NFe")["desfecho"], "sucesso");
  EXPECT_EQ(Linha(j, "CTe")["desfecho"], "nao-selecionada");

  // The line wins over the file.
  const TSaida cte = Rodar({"--config", conf.string(), "--familias", "CTe"}, false);
  ASSERT_EQ(cte.Codigo, 0) << cte.Erros;
  EXPECT_EQ(Linha(json::parse(cte.Saida), "CTe")["desfecho"], "sucesso");

  std::ofstream(conf, std::ios::app) << "senha = senha123\n";
  teste::EsperarRecusa(Rodar({"--config", conf.string()}, false),
                       "senha num arquivo que qualquer usuário da máquina pode ler");
  fs::remove(credenciais / "quorel.senha");
  fs::permissions(conf, fs::perms::owner_read | fs::perms::owner_write);
  const TSaida dono = Rodar({"--config", conf.string()}, false);
  ::unsetenv("CREDENTIALS_DIRECTORY");
  EXPECT_EQ(dono.Codigo, 0) << "the file's own password, the file only its owner's: " << dono.Erros;
}

// The machine contract of --json: its format's version, and every time of ours in ISO 8601 with the
// UTC offset, the moment of each check and of each line of a watch included.
TEST_F(QuorelStatus, JsonCarriesItsFormatAndEveryTimeWithItsOffset) {
  Simular();
  const std::regex iso("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}([+-]\\d{2}:\\d{2}|Z)");
  const TSaida s = Rodar({"--uf", "SP", "--familias", "NFe", "--json"});
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  const json j = json::parse(s.Saida);
  EXPECT_EQ(j["formato"], 1);
  for (const char* campo : {"momento", "dataAtual", "dataCertificado"})
    EXPECT_TRUE(std::regex_match(j[campo].get<std::string>(), iso)) << campo << ": " << j[campo];
  EXPECT_TRUE(std::regex_match(Linha(j, "NFe")["servidor"]["validade"].get<std::string>(), iso));
  EXPECT_FALSE(j.dump().find("\"cor\"") != std::string::npos ||
               j.dump().find("\"icone\"") != std::string::npos);

  const TSaida v = Rodar({"--todas-ufs", "--familias", "MDFe", "--json", "--rodadas", "2"});
  ASSERT_EQ(v.Codigo, 0) << v.Erros;
  std::istringstream linhas(v.Saida);
  std::vector<std::string> momentos;
  for (std::string linha; std::getline(linhas, linha);) {
    const json r = json::parse(linha);
    EXPECT_EQ(r["formato"], 1);
    EXPECT_EQ(r["rodada"], momentos.size() + 1);
    momentos.push_back(r["momento"]);
    EXPECT_TRUE(std::regex_match(momentos.back(), iso)) << momentos.back();
    EXPECT_TRUE(std::regex_match(r["certificado"]["vencimento"].get<std::string>(), iso));
  }
  ASSERT_EQ(momentos.size(), 2u) << v.Saida;
  EXPECT_LT(momentos[0], momentos[1]) << "each line its own round's time";
}

// Colours only on a terminal, and not even there when the user's environment asks for none (NO_COLOR
// set, TERM=dumb); --cores sim still gives them. The program runs under script(1), on a pseudo-terminal.
TEST_F(QuorelStatus, ColoursOnATerminalUnlessNoColorOrADumbTerminal) {
  Simular();
  std::string linha = QUOREL_BINARY_DIR "/bin/quorel-status";
  for (const std::string& a : Base()) linha += " '" + a + "'";
  linha += " --uf SP --familias NFe";
  struct TCaso {
    const char* nome;
    std::vector<std::string> ambiente;
    const char* extra;
    bool cores;
  };
  const TCaso casos[] = {
      {"terminal", {"TERM=xterm"}, "", true},
      {"NO_COLOR", {"TERM=xterm", "NO_COLOR=1"}, "", false},
      {"NO_COLOR vazio não conta", {"TERM=xterm", "NO_COLOR="}, "", true},
      {"TERM=dumb", {"TERM=dumb"}, "", false},
      {"--cores sim vence NO_COLOR", {"TERM=xterm", "NO_COLOR=1"}, " --cores sim", true},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    std::vector<std::string> ambiente = {"PATH=/usr/bin:/bin", "HOME=" + FPasta.string(),
                                         "XDG_DATA_HOME=" + (FPasta / "dados").string(),
                                         "QUOREL_TESTE_SENHA=senha123", "QUOREL_PKCS11_MODULE="};
    ambiente.insert(ambiente.end(), c.ambiente.begin(), c.ambiente.end());
    // The spawner appends to a file: each case its own.
    const fs::path saida = FPasta / ("tty-" + std::to_string(&c - casos));
    const fs::path erros = saida.string() + "-erros";
    TProcesso p({.Argv = {"/usr/bin/script", "-qec", linha + c.extra, "/dev/null"},
                 .Ambiente = ambiente,
                 .Saida = TDestinoSaida::dsArquivo,
                 .Erros = TDestinoSaida::dsArquivo,
                 .ArquivoSaida = saida.string(),
                 .ArquivoErros = erros.string()});
    ASSERT_EQ(p.Esperar(std::chrono::minutes(2)), 0) << teste::LerArquivo(erros);
    const std::string tela = teste::LerArquivo(saida);
    ASSERT_NE(tela.find("NFe: Serviço em Operação"), std::string::npos) << tela;
    EXPECT_EQ(tela.find("\033[") != std::string::npos, c.cores) << tela;
  }
}

// A watch notices a PFX replaced on disk (here by an expired one, as an unattended renewal gone wrong
// would leave it) and loads it before its next round, saying so once on stderr.
TEST_F(QuorelStatus, APfxReplacedDuringAWatchIsLoadedAgainBeforeTheNextRound) {
  Simular();
  const fs::path pfx = FPasta / "empresa.pfx";
  fs::copy_file(TSimuladorSefaz::PastaPki() + "/client-aes.pfx", pfx);
  std::vector<std::string> argv = {QUOREL_BINARY_DIR "/bin/quorel-status"};
  for (const std::string& a : Base()) argv.push_back(a);
  argv[2] = pfx.string();  // after "--pfx"
  for (const char* a : {"--todas-ufs", "--familias", "MDFe", "--json", "--sem-historico", "--rodadas", "5"})
    argv.emplace_back(a);
  TProcesso p({.Argv = argv,
               .Saida = TDestinoSaida::dsCapturada,
               .Erros = TDestinoSaida::dsArquivo,
               .ArquivoErros = (FPasta / "erros").string(),
               .LimiteCaptura = std::size_t{1} << 20});
  const std::optional<std::string> primeira = p.LerLinha(std::chrono::minutes(2));
  ASSERT_TRUE(primeira) << teste::LerArquivo(FPasta / "erros");
  EXPECT_FALSE(json::parse(*primeira)["certificado"]["vencido"]);
  fs::copy_file(TSimuladorSefaz::PastaPki() + "/expired.pfx", FPasta / "novo.pfx");
  fs::rename(FPasta / "novo.pfx", pfx);

  std::vector<bool> vencidos;
  while (const std::optional<std::string> l = p.LerLinha(std::chrono::minutes(1)))
    vencidos.push_back(json::parse(*l)["certificado"]["vencido"]);
  ASSERT_EQ(p.Esperar(std::chrono::minutes(1)), 1) << teste::LerArquivo(FPasta / "erros");
  ASSERT_EQ(vencidos.size(), 4u);
  EXPECT_TRUE(vencidos.back()) << "the replaced certificate was never loaded";
  for (std::size_t i = 1; i < vencidos.size(); ++i) EXPECT_TRUE(!vencidos[i - 1] || vencidos[i]);
  const std::string erros = teste::LerArquivo(FPasta / "erros");
  const std::string aviso =
      "quorel-status: certificado trocado em " + pfx.string() + ": recarregado (série 0E0E0E01)\n";
  EXPECT_NE(erros.find(aviso), std::string::npos) << erros;
  EXPECT_EQ(erros.find(aviso), erros.rfind(aviso)) << "said more than once: " << erros;
}

}  // namespace
}  // namespace quorel::cli
