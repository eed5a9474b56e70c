// Service address lookup of the components, over a small table shaped like the historic ones.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "dfe/TZeltCTe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNFe.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Excecoes.h"

#include <unistd.h>

namespace quorel {
namespace {

namespace fs = std::filesystem;
using enum TdoxTipoAmbiente;

// QUOREL_SOURCE_DIR roots the table path in the source tree, so the tests do not depend on the
// working directory.
const std::string kHistorico = std::string(QUOREL_SOURCE_DIR) + "/tests/dfe/dados/ZeltServicosHistorico.ini";

// URLs of the fixture table.
const std::string kSvanP310 =
    "https://www.sefazvirtual.fazenda.gov.br/NfeStatusServico2/NfeStatusServico2.asmx";
const std::string kMtH200 = "https://homologacao.sefaz.mt.gov.br/nfews/v2/services/NfeStatusServico2";
const std::string kSpP310 = "https://nfe.fazenda.sp.gov.br/ws/nfestatusservico2.asmx";

// Only EZeltDFeException is turned into its message. A call that returns normally gives "(nenhuma
// exceção)".
template <class F>
std::string MensagemDoErro(F&& f) {
  try {
    f();
  } catch (const EZeltDFeException& e) {
    return e.what();
  }
  return "(nenhuma exceção)";
}

class ParamsHistoricos : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(FPasta / "Schemas"); }

  std::string PastaSchemas() const { return (FPasta / "Schemas").string() + "/"; }

  void CriarSchemas(std::initializer_list<const char*> nomes) const {
    // Each file holds only an empty schema element. The lookups tested here look only at file
    // names.
    for (const char* n : nomes) std::ofstream(FPasta / "Schemas" / n) << "<xs:schema/>";
  }

  // Points a component at the fixture table and the test's schema folder.
  template <class T>
  T& Preparar(T& c, const std::string& ini = kHistorico) const {
    c.Configuracoes().Arquivos().SetIniServicos(ini);
    c.Configuracoes().Arquivos().SetPathSchemas(PastaSchemas());
    return c;
  }

  teste::TPastaTemporaria FTemporaria;
  // Declared after FTemporaria, so the temporary folder exists when its path is taken.
  const fs::path FPasta = FTemporaria.Caminho();
};

// Components that load the same table share one parsed copy; the copy follows the text, so a table
// edited on disk reaches the components made afterwards, and the earlier ones keep what they read.
TEST_F(ParamsHistoricos, ComponentesDaMesmaTabelaLeemUmaCopiaSo) {
  CriarSchemas({"consStatServ_v3.10.xsd"});
  // The requested version is reset to 3.10 on every call because LerServicoDeParams writes the
  // chosen version back into it.
  const auto url = [](TZeltNFe& c) {
    double v = 3.10;
    return c.LerServicoDeParams("NFe", "SP", taProducao, "NfeStatusServico", v);
  };
  TZeltNFe a, b;
  ASSERT_EQ(url(Preparar(a)), kSpP310);
  ASSERT_EQ(url(Preparar(b)), kSpP310);
  // Equal addresses show that both components hold the same parsed table.
  EXPECT_EQ(&a.IniParams(), &b.IniParams());

  // The same text from another file is the same table.
  const std::string copia = (FPasta / "copia.ini").string();
  fs::copy_file(kHistorico, copia);
  TZeltNFe c;
  ASSERT_EQ(url(Preparar(c, copia)), kSpP310);
  EXPECT_EQ(&c.IniParams(), &a.IniParams());

  {
    std::ofstream f(copia);
    // The copy is rewritten with a single section, so its text no longer matches the shared table.
    f << "[NFe_SP_P]\nNfeStatusServico_3.10=https://127.0.0.1/editado\n";
  }
  TZeltNFe d;
  EXPECT_EQ(url(Preparar(d, copia)), "https://127.0.0.1/editado");
  // d parses the new text into a table of its own, while c still answers from the table it already
  // held.
  EXPECT_NE(&d.IniParams(), &c.IniParams());
  EXPECT_EQ(url(c), kSpP310);
}

// Each case gives model, UF, environment, requested version and schema files, and expects a URL
// and the version written back. For example, MT homologation has only a 2.00 key; a
// consStatServ_v3.10.xsd file lifts the version to 3.10, while outro_v3.10.xsd leaves it at 2.00.
TEST_F(ParamsHistoricos, ResolvesRedirectionsVersionsAndSchemaVersions) {
  struct Caso {
    const char* nome;
    const char* modelo;
    const char* uf;
    TdoxTipoAmbiente amb;
    double pedida;
    std::initializer_list<const char*> schemas;
    std::string url;
    double versao;
  };
  const Caso casos[] = {
      {"MA goes to SVAN; its own key is another service",
       "NFe",
       "MA",
       taProducao,
       3.10,
       {"consStatServ_v3.10.xsd"},
       kSvanP310,
       3.10},
      {"MT homologation has only 2.00; the schema lifts the version",
       "NFe",
       "MT",
       taHomologacao,
       3.10,
       {"consStatServ_v3.10.xsd"},
       kMtH200,
       3.10},
      {"MT homologation without a schema for the service keeps the key's version",
       "NFe",
       "MT",
       taHomologacao,
       3.10,
       {"outro_v3.10.xsd"},
       kMtH200,
       2.00},
      {"4.00 against 2.00 and 3.10 keys takes 3.10",
       "NFe",
       "SP",
       taProducao,
       4.00,
       {"outro.xsd"},
       kSpP310,
       3.10},
      {"the highest schema not above the request",
       "NFe",
       "SP",
       taProducao,
       4.00,
       {"consStatServ_v2.00.xsd", "consStatServ_v3.10.xsd", "consStatServ_v4.01.xsd"},
       kSpP310,
       3.10},
      {"an empty value counts as absent",
       "NFe",
       "PR",
       taProducao,
       3.10,
       {"outro.xsd"},
       "https://nfe2.fazenda.pr.gov.br/nfe/NFeStatusServico2",
       2.00},
      {"exact key matched in any case",
       "NFe",
       "RS",
       taProducao,
       3.10,
       {"outro.xsd"},
       "https://nfe.sefazrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico2.asmx",
       3.10},
      {"versioned keys are listed case-sensitively, so the unversioned key answers",
       "NFe",
       "RS",
       taProducao,
       4.00,
       {"outro.xsd"},
       "https://nfe.sefazrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico.asmx",
       0},
      {"empty NFC-e section", "NFCe", "CE", taProducao, 3.10, {"consStatServ_v3.10.xsd"}, "", 3.10},
      {"empty NFC-e section, no schema", "NFCe", "MG", taHomologacao, 3.10, {"outro.xsd"}, "", 0},
      {"a section of its own besides an empty one",
       "NFCe",
       "CE",
       taHomologacao,
       3.10,
       {"outro.xsd"},
       "https://nfceh.sefaz.ce.gov.br/nfce/services/NfeStatusServico2",
       3.10},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all(FPasta / "Schemas");
    fs::create_directories(FPasta / "Schemas");
    CriarSchemas(c.schemas);
    TZeltNFe nfe;
    Preparar(nfe);
    // versao is both the requested version and, after the call, the chosen one.
    double versao = c.pedida;
    EXPECT_EQ(nfe.LerServicoDeParams(c.modelo, c.uf, c.amb, "NfeStatusServico", versao), c.url);
    EXPECT_DOUBLE_EQ(versao, c.versao);
    // The separate URL and version lookups must agree with the combined call for the same request.
    EXPECT_EQ(nfe.LerURLDeParams(c.modelo, c.uf, c.amb, "NfeStatusServico", c.pedida), c.url);
    EXPECT_DOUBLE_EQ(nfe.LerVersaoDeParams(c.modelo, c.uf, c.amb, "NfeStatusServico", c.pedida), c.versao);
  }
}

// CTeOS_AC_P points to CTe_AC_P, which itself only redirects. Because a second redirection is not
// followed, the answer is empty with version 0.
TEST_F(ParamsHistoricos, RedirectionIsFollowedOnceOnly) {
  CriarSchemas({"outro.xsd"});
  TZeltCTe cte;
  Preparar(cte);
  double versao = 3.00;
  // CTeOS_AC_P -> CTe_AC_P, which itself only redirects: no URL, and no error.
  EXPECT_EQ(cte.LerServicoDeParams("CTeOS", "AC", taProducao, "CTeStatusServico", versao), "");
  EXPECT_DOUBLE_EQ(versao, 0);
  versao = 3.00;
  EXPECT_EQ(cte.LerServicoDeParams("CTeOS", "SP", taProducao, "CTeStatusServico", versao),
            "https://nfe.fazenda.sp.gov.br/cteWEB/services/cteStatusServico.asmx");
  EXPECT_DOUBLE_EQ(versao, 3.00);
  // The key lookup itself never redirects.
  versao = 3.00;
  // Called directly with a redirecting section, the key lookup returns empty and version 0.
  EXPECT_EQ(cte.LerServicoChaveDeParams("CTe_AC_P", "CTeStatusServico", versao), "");
  EXPECT_DOUBLE_EQ(versao, 0);
  versao = 2.50;
  EXPECT_EQ(cte.LerServicoChaveDeParams("Falta", "CTeStatusServico", versao), "");
  EXPECT_DOUBLE_EQ(versao, 2.50);  // a missing section leaves the version alone
}

// An empty list creates no files, so the Schemas folder stays empty for the last case.
TEST_F(ParamsHistoricos, FailuresCarryTheSystemMessages) {
  CriarSchemas({});
  TZeltNFe nfe;
  Preparar(nfe);
  struct Caso {
    const char* modelo;
    const char* uf;
    std::string mensagem;
  };
  // The cases follow the order of the checks: model, UF, section, then the schema folder.
  const Caso casos[] = {
      {"", "SP", "ModeloDFe não pode ser vazio"},
      {"NFe", "", "UF não pode ser vazia"},
      // The resource is named even though the table came from a file.
      {"NFe", "XX", "Sessão \"NFe_XX_P\", não encontrada no arquivo \"ZeltNFeServicos\""},
      // The URL is found first; then the empty schema folder fails the lookup.
      {"NFe", "SP", "Nenhum arquivo de Schema encontrado na pasta: \r\n" + PastaSchemas()},
  };
  for (const auto& c : casos) {
    // The version is reset because each failing lookup may have written to it.
    double versao = 3.10;
    EXPECT_EQ(MensagemDoErro(
                  [&] { nfe.LerServicoDeParams(c.modelo, c.uf, taProducao, "NfeStatusServico", versao); }),
              c.mensagem);
  }

  // A log handler that takes the error in hand turns it into an empty answer.
  CriarSchemas({"outro.xsd"});  // an empty list is read again on the next lookup
  std::vector<std::string> registrado;
  nfe.SetOnGerarLog([&](const std::string& linha, bool& tratado) {
    registrado.push_back(linha);
    tratado = true;
  });
  // With the error absorbed by the handler, the missing section yields an empty URL and exactly
  // one logged line.
  double versao = 3.10;
  EXPECT_EQ(nfe.LerServicoDeParams("NFe", "XX", taProducao, "NfeStatusServico", versao), "");
  EXPECT_EQ(registrado, std::vector<std::string>{
                            "ERRO: Sessão \"NFe_XX_P\", não encontrada no arquivo \"ZeltNFeServicos\""});
}

TEST_F(ParamsHistoricos, SchemaFilesAreFoundIgnoringCaseAndListedOnce) {
  // The names mix cases, include an unversioned file and a v0 file, and add a non-xsd file that
  // must not be listed.
  CriarSchemas({"CONSSTATSERV_V3.10.XSD", "consStatServ.xsd", "CONSSTATSERV_v2.00.xsd",
                "consStatServ_v1.00.xsd", "consStatServ_v0.xsd", "leia-me.txt"});
  TZeltNFe nfe;
  Preparar(nfe);

  double versao = 3.10;
  // The exact version matches regardless of case, and the path returned keeps the file's own
  // spelling.
  EXPECT_EQ(nfe.AchaArquivoSchema("consStatServ", versao), PastaSchemas() + "CONSSTATSERV_V3.10.XSD");
  EXPECT_DOUBLE_EQ(versao, 3.10);

  versao = 0;
  // A version of 0 picks the unversioned file.
  EXPECT_EQ(nfe.AchaArquivoSchema("consStatServ", versao), PastaSchemas() + "consStatServ.xsd");

  // No 2.50: the version prefix is compared with its case, so only the 1.00 file qualifies.
  versao = 2.50;
  EXPECT_EQ(nfe.AchaArquivoSchema("consStatServ", versao), PastaSchemas() + "consStatServ_v1.00.xsd");
  EXPECT_DOUBLE_EQ(versao, 1.00);

  // No file qualifies at or below 0.50, so the result is empty and the version becomes 0.
  versao = 0.50;
  EXPECT_EQ(nfe.AchaArquivoSchema("consStatServ", versao), "");
  EXPECT_DOUBLE_EQ(versao, 0);

  versao = 3.10;
  // An empty name gives an empty result and leaves the version untouched.
  EXPECT_EQ(nfe.AchaArquivoSchema("", versao), "");
  EXPECT_DOUBLE_EQ(versao, 3.10);

  EXPECT_EQ(nfe.ListaDeSchemas().size(), 5u);  // sorted, the .txt left out
  EXPECT_EQ(nfe.ListaDeSchemas().front(), "consStatServ.xsd");

  // Read once per component: a file added later is not seen.
  CriarSchemas({"consStatServ_v4.00.xsd"});
  versao = 4.00;
  EXPECT_EQ(nfe.AchaArquivoSchema("consStatServ", versao), PastaSchemas() + "consStatServ_v1.00.xsd");
  EXPECT_DOUBLE_EQ(versao, 1.00);
}

TEST_F(ParamsHistoricos, FamiliesPassModelContingencyAuthoriserAndVersion) {
  CriarSchemas({"outro.xsd"});

  TZeltNFe nfe;
  Preparar(nfe);
  auto& nfeConf = nfe.Configuracoes();
  // MA production with DF version 4.00 is the base for the contingency cases below.
  nfeConf.WebServices().SetUF("MA");
  nfeConf.WebServices().SetAmbiente(taProducao);
  nfeConf.Geral().SetVersaoDF(TdoxVersaoDF::ve400);
  struct CasoNFe {
    TdoxTipoEmissao forma;
    std::string url;
  };
  // Normal and DPEC emission both follow the MA redirection to SVAN, while SVCAN and SVCRS use
  // their own contingency sections.
  const CasoNFe casosNFe[] = {
      {TdoxTipoEmissao::teNormal, kSvanP310},
      {TdoxTipoEmissao::teSVCAN, "https://www.svc.fazenda.gov.br/NfeStatusServico2/NfeStatusServico2.asmx"},
      {TdoxTipoEmissao::teSVCRS,
       "https://nfe.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico2.asmx?svc=rs"},
      {TdoxTipoEmissao::teDPEC, kSvanP310},
  };
  for (const auto& c : casosNFe) {
    nfeConf.Geral().SetFormaEmissao(c.forma);
    // Starting values of -1 and "anterior" show that the call overwrites both outputs.
    double versao = -1;
    std::string url = "anterior";
    nfe.LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url);
    EXPECT_EQ(url, c.url) << EmissaoParaTexto(c.forma);
    // The version is 3.10 although the DF is 4.00, because the highest key is 3.10 and outro.xsd
    // does not lift it.
    EXPECT_DOUBLE_EQ(versao, 3.10);
  }
  // The version text always comes from the UF, even in contingency.
  EXPECT_EQ(nfe.LerVersaoDeParams(TLayOut::LayNfeStatusServico), "3.10");

  // NFC-e CE homologation has a section of its own, unlike the empty CE production section.
  nfeConf.Geral().SetModeloDF(TdoxModeloDF::moNFCe);
  nfeConf.Geral().SetFormaEmissao(TdoxTipoEmissao::teNormal);
  nfeConf.WebServices().SetUF("CE");
  nfeConf.WebServices().SetAmbiente(taHomologacao);
  double versao = 0;
  std::string url;
  nfe.LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url);
  EXPECT_EQ(url, "https://nfceh.sefaz.ce.gov.br/nfce/services/NfeStatusServico2");

  TZeltCTe cte;
  Preparar(cte);
  auto& cteConf = cte.Configuracoes();
  cteConf.WebServices().SetAmbiente(taProducao);
  cteConf.Geral().SetVersaoDF(TVersaoCTe::ve300);
  const std::string cteSvcRs = "https://cte.svrs.rs.gov.br/ws/ctestatusservico/CTeStatusServico.asmx?svc=rs";
  const std::string cteSvcSp = "https://nfe.fazenda.sp.gov.br/cteWEB/services/CteStatusServico.asmx?svc=sp";
  const std::string cteSp = "https://nfe.fazenda.sp.gov.br/cteWEB/services/cteStatusServico.asmx";
  struct CasoCTe {
    const char* uf;
    TModeloCTe modelo;
    TdoxTipoEmissao forma;
    std::string url;  // empty: the lookup raises the section-not-found message
  };
  // For CT-e, DPEC sends SP and MT to SVC-RS and AC to SVC-SP. SVCAN for AC names a section the
  // table lacks, so the lookup raises an error.
  const CasoCTe casosCTe[] = {
      {"SP", TModeloCTe::moCTe, TdoxTipoEmissao::teNormal, cteSp},
      {"SP", TModeloCTe::moCTe, TdoxTipoEmissao::teDPEC, cteSvcRs},
      {"MT", TModeloCTe::moCTe, TdoxTipoEmissao::teDPEC, cteSvcRs},
      {"AC", TModeloCTe::moCTe, TdoxTipoEmissao::teDPEC, cteSvcSp},
      {"AC", TModeloCTe::moCTe, TdoxTipoEmissao::teSVCSP, cteSvcSp},
      {"AC", TModeloCTe::moCTe, TdoxTipoEmissao::teSVCRS, cteSvcRs},
      {"SP", TModeloCTe::moCTeOS, TdoxTipoEmissao::teNormal, cteSp},
      {"AC", TModeloCTe::moCTe, TdoxTipoEmissao::teSVCAN, ""},
  };
  for (const auto& c : casosCTe) {
    SCOPED_TRACE(std::string(c.uf) + " " + EmissaoParaTexto(c.forma));
    cteConf.WebServices().SetUF(c.uf);
    cteConf.Geral().SetModeloDF(c.modelo);
    cteConf.Geral().SetFormaEmissao(c.forma);
    versao = 0;
    url.clear();
    // The error case is checked with its message, and the loop moves on without reading the
    // outputs.
    if (c.url.empty()) {
      EXPECT_EQ(MensagemDoErro([&] { cte.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, versao, url); }),
                "Sessão \"CTe_SVC-AN_P\", não encontrada no arquivo \"ZeltCTeServicos\"");
      continue;
    }
    cte.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, versao, url);
    EXPECT_EQ(url, c.url);
    // Every CT-e case that succeeds resolves to the 3.00 key.
    EXPECT_DOUBLE_EQ(versao, 3.00);
  }

  TZeltMDFe mdfe;
  Preparar(mdfe);
  auto& mdfeConf = mdfe.Configuracoes();
  mdfeConf.WebServices().SetUF("AC");
  mdfeConf.WebServices().SetAmbiente(taProducao);
  mdfeConf.Geral().SetVersaoDF(TVersaoMDFe::ve100);
  mdfeConf.Geral().SetFormaEmissao(TdoxTipoEmissao::teSVCRS);  // MDF-e has no contingency authoriser
  versao = 0;
  mdfe.LerServicoDeParams(TLayOutMDFe::LayMDFeStatusServico, versao, url);
  // Although the emission form is SVCRS, MDF-e goes to the same SVRS address for AC, with the
  // version taken from the key.
  EXPECT_EQ(url, "https://mdfe.svrs.rs.gov.br/ws/MDFeStatusServico/MDFeStatusServico.asmx?v=1.00");
  // The version is returned as text, "1.00", from the same lookup.
  EXPECT_EQ(mdfe.LerVersaoDeParams(TLayOutMDFe::LayMDFeStatusServico), "1.00");
}

}  // namespace
}  // namespace quorel
