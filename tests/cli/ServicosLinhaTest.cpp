// quorel-status servicos as a user meets it: the embedded address table listed with where each URL
// comes from and when it was last confirmed, the filters, and --verificar asking the local SEFAZ
// simulator's WSDLs (the right one, another namespace, an HTML page) with the test PKI's certificate.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/cli/RodarQuorelStatus.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SimuladorSefaz.h"

namespace quorel {
namespace {

using nlohmann::json;
using teste::TSaida;

// The test PKI folder is fixed at build time. The verification tests load client-aes.pfx from it,
// with the password that SetUp stores in QUOREL_TESTE_SENHA.
const std::string kPki = QUOREL_PKI_DIR;

// Every test runs the real binary inside its own temporary folder. Its stdout and stderr are
// captured there, and the XDG homes are moved there too.
class Servicos : public ::testing::Test {
 protected:
  // setenv with 1 overwrites any inherited value. QUOREL_PKCS11_MODULE is set to an empty string
  // rather than removed. QUOREL_TESTE_SENHA is the variable that --senha-env names in the
  // verification tests.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (FPasta / "dados").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (FPasta / "config").c_str(), 1);
    ::setenv("QUOREL_PKCS11_MODULE", "", 1);
    ::setenv("QUOREL_TESTE_SENHA", "senha123", 1);
  }
  // All runs share FPasta for their out and err files, so each run removes and rewrites the
  // previous captures. Each result is already copied into its TSaida before the next run starts.
  TSaida Rodar(const std::vector<std::string>& args) { return teste::RodarQuorelStatus(args, FPasta); }

  teste::TPastaTemporaria FTemporaria;
  // FTemporaria is declared first, so it is constructed before this member reads its path.
  const std::filesystem::path FPasta = FTemporaria.Caminho();
};

TEST_F(Servicos, TheEmbeddedTableWithSourcesAndDates) {
  const TSaida s = Rodar({"servicos", "--json"});
  ASSERT_EQ(s.Codigo, 0) << s.Erros;
  const json linhas = json::parse(s.Saida);
  ASSERT_TRUE(linhas.is_array());
  // The lower bound is 27 × 2 × 4 = 216 rows. The table may hold more rows than that.
  EXPECT_GE(linhas.size(), 27u * 2 * 4);
  // Both flags must end up true: one for the SVRS authoriser's own row, and one for a state row
  // that delegates to it.
  bool svrs = false, ac = false;
  for (const json& l : linhas) {
    EXPECT_TRUE(l["fonte"].is_string())
        << l.dump();  // every row of the embedded table says where it comes from
    // The SVRS row is the authoriser itself, so its uf is null. Its URL, source and confirmation
    // field are checked as exact strings.
    if (l["familia"] == "NFe" && l["local"] == "SVRS" && l["ambiente"] == "producao") {
      svrs = true;
      EXPECT_TRUE(l["uf"].is_null());
      EXPECT_EQ(l["url"], "https://nfe.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx");
      EXPECT_EQ(l["fonte"], "wsdl:akretion/nfelib@41e0deb");
      EXPECT_EQ(l["confirmado"], "2025-04-15");
    }
    // For AC only the delegation to SVRS and the version are checked, not the URL.
    if (l["familia"] == "NFe" && l["uf"] == "AC" && l["ambiente"] == "producao") {
      ac = true;
      EXPECT_EQ(l["autorizador"], "SVRS");
      EXPECT_EQ(l["versao"], "4.00");
    }
  }
  EXPECT_TRUE(svrs && ac);

  // The lowercase "sp" must match the SP rows, and the three filters together must leave exactly
  // one row. The text form shows the environment with its accent and "nunca" for a row whose
  // source is the CSV list.
  const TSaida sp = Rodar({"servicos", "--uf", "sp", "--ambiente", "homologacao", "--familias", "CTe"});
  ASSERT_EQ(sp.Codigo, 0) << sp.Erros;
  // regex_match must cover the whole output, so an extra row or line fails the test. Columns are
  // separated by " +", so their widths may change freely.
  EXPECT_TRUE(std::regex_match(
      sp.Saida,
      std::regex("FAMÍLIA +UF +AMBIENTE +AUTORIZADOR +VERSÃO +URL +FONTE +CONFIRMADO\n"
                 "CTe +SP +homologação +SP +4\\.00 +https://\\S+ +lista:sefaz/endpoints\\.csv +nunca\n")))
      << sp.Saida;
}

TEST_F(Servicos, VerifyAsksEachWsdlAndSaysWhatIsWrong) {
  // CTe paths answer with a WSDL whose namespace ends in Outro, and MDFe paths answer with an HTML
  // page. NFe paths get the simulator's default WSDL.
  teste::TSimuladorSefaz sim(
      {.Regras = {"caminho=/cte/* wsdlns=http://www.portalfiscal.inf.br/cte/wsdl/Outro",
                  "caminho=/mdfe/* falha=html"}});
  const std::string ini = (FPasta / "servicos.ini").string();
  // The sections in this file point the status service of each family at the simulator, so the run
  // uses these URLs instead of the embedded ones.
  std::ofstream(ini) << "[NFe_SP_P]\nNfeStatusServico_4.00=" << sim.Url("/nfe/NFeStatusServico4") << "\n"
                     << "[CTe_SP_P]\nCTeStatusServico_4.00=" << sim.Url("/cte/CTeStatusServicoV4") << "\n"
                     << "[MDFe_SP_P]\nMDFeStatusServico_3.00=" << sim.Url("/mdfe/MDFeStatusServico") << "\n";
  // The certificate comes from the test PKI and its password from the variable SetUp set. Logs go
  // into the temporary folder.
  const std::vector<std::string> base = {"servicos",    "--verificar",
                                         "--servicos",  ini,
                                         "--pfx",       kPki + "/client-aes.pfx",
                                         "--senha-env", "QUOREL_TESTE_SENHA",
                                         "--logs",      (FPasta / "Logs").string()};

  std::vector<std::string> args = base;
  args.push_back("--json");
  const TSaida s = Rodar(args);
  // Two of the three endpoints fail, so the run exits 1. The single-NFe run below exits 0.
  ASSERT_EQ(s.Codigo, 1) << s.Erros;
  const json r = json::parse(s.Saida);
  // There is one entry per endpoint, in the file's order: NFe, CTe, then MDFe.
  ASSERT_EQ(r.size(), 3u) << s.Saida;
  EXPECT_EQ(r[0]["situacao"], "ok");
  EXPECT_EQ(r[0]["linhas"][0]["familia"], "NFe");
  EXPECT_EQ(r[1]["situacao"], "divergente");
  // The difference text gives the expected namespace first and the received one after it.
  EXPECT_EQ(r[1]["diferencas"][0],
            "namespace: esperado http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4, "
            "recebido http://www.portalfiscal.inf.br/cte/wsdl/Outro");
  EXPECT_EQ(r[2]["situacao"], "html");
  // An HTML page is reported as html even with HTTP 200, so a successful status code alone does
  // not count as ok.
  EXPECT_EQ(r[2]["http"], 200);
  // Exactly one request was made per endpoint, so the failing endpoints were not asked again.
  EXPECT_EQ(sim.Requisicoes().size(), 3u);

  // One endpoint in order: the table, and exit 0.
  args = base;
  // --familias NFe keeps only the NFe section, so a single endpoint is asked.
  args.insert(args.end(), {"--familias", "NFe"});
  const TSaida t = Rodar(args);
  EXPECT_EQ(t.Codigo, 0) << t.Erros;
  // The text output is the table, then an empty line, then the summary counts.
  EXPECT_TRUE(std::regex_match(
      t.Saida, std::regex("SITUAÇÃO +URL +ATENDE +DETALHE\n"
                          "ok +https://127\\.0\\.0\\.1:\\d+/nfe/NFeStatusServico4 +NFe P: SP +"
                          "nfeStatusServicoNF, SOAP 1\\.2\n\n"
                          "1 endereço\\(s\\): 1 ok, 0 com problema\\.\n")))
      << t.Saida;
}

TEST_F(Servicos, NothingIsAskedWhenTheRunCannotBeMade) {
  teste::TSimuladorSefaz sim;
  const std::string ini = (FPasta / "servicos.ini").string();
  std::ofstream(ini) << "[NFe_SP_P]\nNfeStatusServico_4.00=" << sim.Url("/nfe/NFeStatusServico4") << "\n";
  // A password file whose content does not open client-aes.pfx.
  std::ofstream(FPasta / "errada") << "senha-errada\n";
  // Each case must be refused with exit 2 and a single line on stderr. The third case has no
  // --verificar, so even a plain listing refuses a missing services file.
  const std::vector<teste::TCasoRecusa> casos = {
      {"sem certificado",
       {"servicos", "--verificar", "--servicos", ini},
       "Nenhum Certificado Digital Informado"},
      {"senha errada",
       {"servicos", "--verificar", "--servicos", ini, "--pfx", kPki + "/client-aes.pfx", "--senha-arquivo",
        (FPasta / "errada").string()},
       "Senha"},
      {"arquivo de serviços ausente",
       {"servicos", "--servicos", (FPasta / "nao-existe.ini").string()},
       "Arquivo de serviços não encontrado ou ilegível"},
  };
  for (const teste::TCasoRecusa& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::EsperarRecusa(Rodar(c.args), c.trecho);
  }
  // After all three refusals the simulator has still received no request.
  EXPECT_TRUE(sim.Requisicoes().empty());
}

}  // namespace
}  // namespace quorel
