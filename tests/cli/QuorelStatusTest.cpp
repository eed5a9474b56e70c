// quorel-status as a user runs it: the executable against the local SEFAZ simulator, with a
// services INI pointing every address at it and the internet probe on loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/Demonstracao.h"
#include "cli/ProcessoFilho.h"
#include "tests/cli/RodarQuorelStatus.h"
#include "tests/support/SimuladorSefaz.h"

namespace quorel::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using teste::RodarQuorelStatus;
using teste::TSaida;
using teste::TSimuladorSefaz;

// A loopback port nothing listens on.
int PortaFechada() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

class QuorelStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    FPasta = fs::temp_directory_path() / ("quorel-cli-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FPasta);
    fs::create_directories(FPasta);
    ::setenv("QUOREL_TESTE_SENHA", "senha123", 1);
    ::setenv("QUOREL_PKCS11_MODULE", "", 1);
  }
  void TearDown() override { fs::remove_all(FPasta); }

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

  TSaida Rodar(std::vector<std::string> args, bool base = true) {
    std::vector<std::string> argv = base ? Base() : std::vector<std::string>{};
    argv.insert(argv.end(), args.begin(), args.end());
    return RodarQuorelStatus(argv, FPasta);
  }

  static const json& Linha(const json& j, const std::string& etapa) {
    for (const json& l : j["checagens"])
      if (l["etapa"] == etapa) return l;
    throw std::runtime_error("sem etapa " + etapa);
  }

  fs::path FPasta;
  std::unique_ptr<TSimuladorSefaz> FSim;
};

TEST_F(QuorelStatus, AllGreenAsJsonWithEveryFieldAndTheFilesSaved) {
  Simular();
  const TSaida s = Rodar({"--uf", "SP", "--json"});
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  const json j = json::parse(s.Saida);
  EXPECT_EQ(j["uf"], "SP");
  EXPECT_TRUE(j["concluida"]);
  ASSERT_EQ(j["checagens"].size(), 6u);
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

TEST_F(QuorelStatus, LoopKeepsTheRateRulesAndBacksOffAfter656) {
  for (const auto& [regra, motivo] :
       {std::pair{"cstat=656", "cstat-656"}, std::pair{"cstat=107", "intervalo-minimo"}}) {
    SCOPED_TRACE(regra);
    Simular({.Regras = {std::string("servico=mdfe ") + regra}});
    const TSaida s =
        Rodar({"--todas-ufs", "--json", "--familias", "MDFe", "--intervalo", "1", "--rodadas", "2"});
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

}  // namespace
}  // namespace quorel::cli
