// The component services: model and namespace names, log hook, the error path, file saving,
// status and status-code predicates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "dfe/TZeltCTe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNFe.h"
#include "security/FatosTransporte.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using teste::LerArquivo;

// The base component has no model, so its model name, its namespace and its SSL layer's namespace
// are all empty. Each subclass reports its own family. NF-e and CT-e follow the configured model,
// so setting NFC-e or CT-e OS renames the same component. About() is checked only as a prefix:
// rfind(text, 0) returns 0 only when the string starts with text.
TEST(TZeltDFe, ModelAndNamespaceNames) {
  TZeltDFe base;
  TZeltNFe nfe;
  TZeltCTe cte;
  TZeltMDFe mdfe;
  EXPECT_EQ(base.GetNomeModeloDFe(), "");
  EXPECT_EQ(base.GetNameSpaceURI(), "");
  EXPECT_EQ(base.SSL().NameSpaceURI(), "");
  EXPECT_EQ(nfe.GetNomeModeloDFe(), "NFe");
  nfe.Configuracoes().Geral().SetModeloDF(TdoxModeloDF::moNFCe);
  EXPECT_EQ(nfe.GetNomeModeloDFe(), "NFCe");
  EXPECT_EQ(cte.GetNomeModeloDFe(), "CTe");
  cte.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
  EXPECT_EQ(cte.GetNomeModeloDFe(), "CTeOS");
  EXPECT_EQ(mdfe.GetNomeModeloDFe(), "MDFe");
  EXPECT_EQ(nfe.GetNameSpaceURI(), "http://www.portalfiscal.inf.br/nfe");
  EXPECT_EQ(cte.GetNameSpaceURI(), "http://www.portalfiscal.inf.br/cte");
  EXPECT_EQ(mdfe.GetNameSpaceURI(), "http://www.portalfiscal.inf.br/mdfe");
  EXPECT_EQ(nfe.About().rfind("ZeltNFe Ver: ", 0), 0u);
  EXPECT_EQ(mdfe.About().rfind("ZeltMDFe Ver: ", 0), 0u);
}

// Each test gets a fresh temporary folder and NF-e component. SetUp points PathSalvar at
// "<folder>salvar", so bare file names given to Gravar land there, as the expected paths below
// assume.
class Componente : public ::testing::Test {
 protected:
  void SetUp() override { nfe.Configuracoes().Arquivos().SetPathSalvar(pasta.Texto() + "salvar"); }

  // A handler that records every line and marks them handled when asked to.
  void RegistrarLog(bool marcarTratado) {
    // The lambda captures this, so every line lands in the fixture's vector. A later call installs
    // a new handler, as the switch from false to true in the GerarException test shows.
    nfe.SetOnGerarLog([this, marcarTratado](const std::string& linha, bool& tratado) {
      linhas.push_back(linha);
      tratado = marcarTratado;
    });
  }
  // The message of the EZeltDFeException the call raises ("" when none).
  template <typename F>
  static std::string MensagemDe(F&& chamar) {
    // Only EZeltDFeException is caught, so any other exception escapes and fails the test. A call
    // that returns normally gives "", so an empty message would look the same as no throw.
    try {
      chamar();
    } catch (const EZeltDFeException& e) {
      return e.what();
    }
    return {};
  }

  // Declared before nfe, so the folder is destroyed after the component that writes into it.
  teste::TPastaTemporaria pasta;
  TZeltNFe nfe;
  std::vector<std::string> linhas;
};

// A cause built with transport facts (curl code 7, connection phase) must come out with its text
// appended after CRLF and the same facts readable through FatosTransporte. A plain
// std::runtime_error cause carries no facts, so FatosTransporte gives nullptr.
TEST_F(Componente, GerarExceptionKeepsTheTransportFactsOfTheCause) {
  TFatosTransporte fatos;
  fatos.CodigoCurl = 7;
  fatos.Fase = TFaseTransporte::ftConexao;
  const EZeltDFeException causa("Failed to connect", ComoDetalhes(fatos));
  try {
    nfe.GerarException("Falhou", &causa);
    ADD_FAILURE() << "no exception";
  } catch (const EZeltDFeException& e) {
    EXPECT_STREQ(e.what(), "Falhou\r\nFailed to connect");
    ASSERT_NE(FatosTransporte(e), nullptr);
    EXPECT_EQ(FatosTransporte(e)->CodigoCurl, 7);
    EXPECT_EQ(FatosTransporte(e)->Fase, TFaseTransporte::ftConexao);
  }
  const std::runtime_error alheia("falha alheia");
  try {
    nfe.GerarException("Falhou", &alheia);
  } catch (const EZeltDFeException& e) {
    EXPECT_EQ(FatosTransporte(e), nullptr);
  }
}

// With no handler, FazerLog clears tratado even when it came in true. An empty message never
// reaches the handler and also clears it. Only "linha" is passed on, and the handler's answer
// comes back through tratado.
TEST_F(Componente, FazerLogPassesOnlyNonEmptyMessages) {
  bool tratado = true;
  nfe.FazerLog("sem handler", tratado);
  EXPECT_FALSE(tratado);
  RegistrarLog(true);
  tratado = true;
  nfe.FazerLog("", tratado);
  EXPECT_FALSE(tratado);
  EXPECT_TRUE(linhas.empty());
  nfe.FazerLog("linha", tratado);
  EXPECT_TRUE(tratado);
  EXPECT_EQ(linhas, std::vector<std::string>{"linha"});
}

// Without a handler, or with one that leaves tratado false, GerarException throws the message with
// the cause's text after CRLF. The handler sees that same text prefixed with "ERRO: ". Only a
// handler that marks it handled makes the call return without throwing.
TEST_F(Componente, GerarExceptionRaisesUnlessTheLogHandlerTookIt) {
  const std::runtime_error interna("falha interna");
  EXPECT_EQ(MensagemDe([&] { nfe.GerarException("Falhou"); }), "Falhou");
  EXPECT_EQ(MensagemDe([&] { nfe.GerarException("Falhou", &interna); }), "Falhou\r\nfalha interna");

  RegistrarLog(false);
  EXPECT_EQ(MensagemDe([&] { nfe.GerarException("Falhou", &interna); }), "Falhou\r\nfalha interna");
  EXPECT_EQ(linhas, std::vector<std::string>{"ERRO: Falhou\r\nfalha interna"});

  RegistrarLog(true);
  EXPECT_NO_THROW(nfe.GerarException("Tratado"));
  EXPECT_EQ(linhas.back(), "ERRO: Tratado");
}

// A bare name goes to aPath when one is given, otherwise to PathSalvar. A name that already has a
// folder keeps it and ignores aPath. Missing intermediate folders such as x/y/z are created.
TEST_F(Componente, GravarChoosesTheFolder) {
  struct Caso {
    const char* nome;
    std::string arquivo;
    std::string aPath;
    std::string esperado;
  };
  const Caso casos[] = {
      {"nome simples: PathSalvar", "a.xml", "", pasta.Texto() + "salvar/a.xml"},
      {"nome simples: aPath", "b.xml", pasta.Texto() + "apath", pasta.Texto() + "apath/b.xml"},
      {"nome com pasta: aPath ignorado", pasta.Texto() + "propria/c.xml", pasta.Texto() + "apath2",
       pasta.Texto() + "propria/c.xml"},
      {"pasta ausente criada", pasta.Texto() + "x/y/z/d.xml", "", pasta.Texto() + "x/y/z/d.xml"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_TRUE(nfe.Gravar(caso.arquivo, "<a/>", caso.aPath));
    EXPECT_TRUE(fs::is_regular_file(caso.esperado));
  }
  // apath2 was only passed together with a name that had its own folder, so Gravar must not have
  // created it.
  EXPECT_FALSE(fs::exists(pasta.Texto() + "apath2"));
}

// Every case writes the same r.xml, so each run also overwrites the previous one. The UTF-8
// declaration is prefixed unless the content already declares UTF-8, with either quote style on
// version. A declaration without an encoding is kept but gets the prefix in front of it. "<->"
// marks are stripped, and empty content leaves just the declaration. ehUTF8 true and false give
// the same bytes for "ação".
TEST_F(Componente, GravarWritesTheUTF8Declaration) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  struct Caso {
    const char* nome;
    std::string conteudo;
    bool ehUTF8;
    std::string esperado;
  };
  const Caso casos[] = {
      {"resposta sem declaração", "<ret>ação</ret>", true, decl + "<ret>ação</ret>"},
      {"texto sem declaração", "<ret>ação</ret>", false, decl + "<ret>ação</ret>"},
      {"já declara UTF-8", "<?xml version='1.0' encoding=\"UTF-8\"?><a/>", true,
       "<?xml version='1.0' encoding=\"UTF-8\"?><a/>"},
      {"outra declaração", "<?xml version=\"1.0\"?><a/>", true, decl + "<?xml version=\"1.0\"?><a/>"},
      {"marcas removidas", "<a><-><->x<-><-></a>", true, decl + "<a>x</a>"},
      {"vazio", "", false, decl},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ASSERT_TRUE(nfe.Gravar("r.xml", caso.conteudo, "", caso.ehUTF8));
    EXPECT_EQ(LerArquivo(pasta.Texto() + "salvar/r.xml"), caso.esperado);
  }
  // Only the file itself is left: no temporary files behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta.Texto() + "salvar"), fs::directory_iterator()), 1);
}

// Three failures: a name ending in a separator has no file name; a folder under the regular file
// "arquivo" cannot be made; a read-only file cannot be replaced. Each message must start with
// "Erro ao salvar.\r\n" and carry more text after it, and the read-only file keeps its content.
// With a handler that marks errors handled, Gravar returns false instead of throwing and logs
// "ERRO: " plus the message.
TEST_F(Componente, GravarFailuresCarryTheSystemMessage) {
  std::ofstream(pasta.Texto() + "arquivo") << "x";
  const std::string somenteLeitura = pasta.Texto() + "ro.xml";
  std::ofstream(somenteLeitura) << "original";
  fs::permissions(somenteLeitura, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  struct Caso {
    const char* nome;
    std::string arquivo;
    std::string prefixo;
  };
  const Caso casos[] = {
      {"sem nome", pasta.Texto() + "sub/", "Erro ao salvar.\r\nNome de arquivo não informado"},
      {"pasta impossível", pasta.Texto() + "arquivo/sub/a.xml", "Erro ao salvar.\r\n"},
      {"arquivo somente leitura", somenteLeitura, "Erro ao salvar.\r\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string msg = MensagemDe([&] { nfe.Gravar(caso.arquivo, "<a/>"); });
    EXPECT_EQ(msg.rfind(caso.prefixo, 0), 0u) << msg;
    EXPECT_GT(msg.size(), std::string("Erro ao salvar.\r\n").size()) << msg;
  }
  EXPECT_EQ(LerArquivo(somenteLeitura), "original");

  RegistrarLog(true);
  EXPECT_FALSE(nfe.Gravar("", "<a/>"));
  EXPECT_EQ(linhas.back(), "ERRO: Erro ao salvar.\r\nNome de arquivo não informado");
}

// A short content written over a longer one must leave only the new text. This shows the file is
// replaced whole, with no tail of the old content left behind.
TEST_F(Componente, GravarReplacesAnExistingFile) {
  ASSERT_TRUE(nfe.Gravar("s.xml", "<primeiro>muito mais longo</primeiro>"));
  ASSERT_TRUE(nfe.Gravar("s.xml", "<b/>"));
  EXPECT_EQ(LerArquivo(pasta.Texto() + "salvar/s.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><b/>");
}

// The change handler fires only when the new status differs. Setting idle on an idle component, or
// repeating a status, fires nothing. The handler receives the component itself, as the ultimo
// pointer shows, for NF-e, CT-e and MDF-e alike. With no handler, SetStatus still stores the
// status.
TEST(TZeltDFeStatus, SetStatusFiresOnlyOnChange) {
  TZeltNFe nfe;
  TZeltCTe cte;
  TZeltMDFe mdfe;
  int eventos = 0;
  TZeltDFe* ultimo = nullptr;
  auto contar = [&](TZeltDFe& c) {
    ++eventos;
    ultimo = &c;
  };
  nfe.SetOnStatusChange(contar);
  cte.SetOnStatusChange(contar);
  mdfe.SetOnStatusChange(contar);

  EXPECT_EQ(nfe.Status(), TStatusZeltNFe::stIdle);
  nfe.SetStatus(TStatusZeltNFe::stIdle);
  EXPECT_EQ(eventos, 0);
  nfe.SetStatus(TStatusZeltNFe::stNFeStatusServico);
  EXPECT_EQ(eventos, 1);
  EXPECT_EQ(ultimo, &nfe);
  nfe.SetStatus(TStatusZeltNFe::stNFeStatusServico);
  EXPECT_EQ(eventos, 1);

  EXPECT_EQ(cte.Status(), TStatusZeltCTe::stCTeIdle);
  cte.SetStatus(TStatusZeltCTe::stCTeStatusServico);
  EXPECT_EQ(ultimo, &cte);
  EXPECT_EQ(mdfe.Status(), TStatusZeltMDFe::stMDFeIdle);
  mdfe.SetStatus(TStatusZeltMDFe::stMDFeStatusServico);
  EXPECT_EQ(ultimo, &mdfe);
  EXPECT_EQ(eventos, 3);

  TZeltNFe semHandler;
  EXPECT_NO_THROW(semHandler.SetStatus(TStatusZeltNFe::stNFeEmail));
  EXPECT_EQ(semHandler.Status(), TStatusZeltNFe::stNFeEmail);
}

// NF-e counts 100, 110, 150 and 301–303 as confirmed and processed. CT-e and MDF-e confirm only
// 100 and 150 and process 100, 110, 150, 301 and 302, so 303 is processed for NF-e alone. All
// three families treat 101, 151 and 155 as cancelled. 107 and 0 match nothing.
TEST(TZeltDFeStatus, StatusCodePredicates) {
  struct Caso {
    int cStat;
    bool nfeConfirmada, nfeProcessado, cancelada, cteConfirmado, cteProcessado;
  };
  const Caso casos[] = {
      {100, true, true, false, true, true},    {110, true, true, false, false, true},
      {150, true, true, false, true, true},    {301, true, true, false, false, true},
      {302, true, true, false, false, true},   {303, true, true, false, false, false},
      {101, false, false, true, false, false}, {151, false, false, true, false, false},
      {155, false, false, true, false, false}, {107, false, false, false, false, false},
      {0, false, false, false, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cStat);
    EXPECT_EQ(TZeltNFe::CstatConfirmada(c.cStat), c.nfeConfirmada);
    EXPECT_EQ(TZeltNFe::CstatProcessado(c.cStat), c.nfeProcessado);
    EXPECT_EQ(TZeltNFe::CstatCancelada(c.cStat), c.cancelada);
    EXPECT_EQ(TZeltCTe::cStatConfirmado(c.cStat), c.cteConfirmado);
    EXPECT_EQ(TZeltCTe::cStatProcessado(c.cStat), c.cteProcessado);
    EXPECT_EQ(TZeltCTe::cStatCancelado(c.cStat), c.cancelada);
    EXPECT_EQ(TZeltMDFe::cStatConfirmado(c.cStat), c.cteConfirmado);
    EXPECT_EQ(TZeltMDFe::cStatProcessado(c.cStat), c.cteProcessado);
    EXPECT_EQ(TZeltMDFe::cStatCancelado(c.cStat), c.cancelada);
  }
}

}  // namespace
}  // namespace quorel
