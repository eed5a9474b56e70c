// Status request documents of every family, checked against the official schemas.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "status/bpe/TConsStatServ.h"
#include "status/cte/TConsStatServ.h"
#include "status/dce/TConsStatServ.h"
#include "status/mdfe/TConsStatServ.h"
#include "status/nf3e/TConsStatServ.h"
#include "status/nfcom/TConsStatServ.h"
#include "status/nfe/TConsStatServ.h"
#include "tests/status/ValidadorXsd.h"
#include "xml/DataHora.h"

namespace quorel {
namespace {

using teste::TValidadorXsd;

// The trailing slash lets each case's relative schema path be appended directly.
const std::string kSchemas = QUOREL_SOURCE_DIR "/resources/Schemas/";

// One row per family and layout version, used by the parameterised test below.
struct CasoPedido {
  const char* nome;
  std::function<std::unique_ptr<TConsStatServDFe>()> criar;
  const char* versao;
  const char* schema;
  const char* raiz;  // root element and namespace, as written
  const char* cUF;   // the cUF element, or empty when the layout has none
};

std::unique_ptr<TConsStatServDFe> NFe() {
  return std::make_unique<nfe::TConsStatServ>();
}
std::unique_ptr<TConsStatServDFe> CTe() {
  return std::make_unique<cte::TConsStatServ>();
}
std::unique_ptr<TConsStatServDFe> MDFe() {
  return std::make_unique<mdfe::TConsStatServ>();
}
// Generic factory for families without a named helper above; each returns the request through the
// common TConsStatServDFe base.
template <class TPedido>
std::unique_ptr<TConsStatServDFe> Novo() {
  return std::make_unique<TPedido>();
}

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const CasoPedido& c, std::ostream* os) {
  *os << c.nome;
}

class PedidoTest : public ::testing::TestWithParam<CasoPedido> {};

// For both environments the request must come out byte for byte as expected and also pass its
// schema: production writes tpAmb 1, homologation tpAmb 2.
TEST_P(PedidoTest, DocumentoExatoEValidoNosDoisAmbientes) {
  const CasoPedido& c = GetParam();
  const TValidadorXsd validador(kSchemas + c.schema);
  for (const auto& [ambiente, codigo] :
       {std::pair{TdoxTipoAmbiente::taProducao, "1"}, std::pair{TdoxTipoAmbiente::taHomologacao, "2"}}) {
    // A fresh request for each environment, so nothing from the first run can leak into the
    // second.
    auto pedido = c.criar();
    pedido->SettpAmb(ambiente);
    pedido->SetcUF(35);
    pedido->SetVersao(c.versao);
    EXPECT_TRUE(pedido->GerarXML());
    const std::string& xml = pedido->Gerador().ArquivoFormatoXML();
    // The closing tag is raiz up to its first space, e.g. "consStatServ xmlns=..." gives
    // </consStatServ>; c.cUF is empty for families without the field, so those must drop the
    // SetcUF(35) value.
    const std::string esperado = std::string("<") + c.raiz + " versao=\"" + c.versao + "\"><tpAmb>" + codigo +
                                 "</tpAmb>" + c.cUF + "<xServ>STATUS</xServ></" +
                                 std::string(c.raiz).substr(0, std::string(c.raiz).find(' ')) + ">";
    EXPECT_EQ(xml, esperado);
    // Validar returns an empty string for a valid document and the error text otherwise.
    EXPECT_EQ(validador.Validar(xml), "") << xml;
  }
}

// The last argument names each instance after nome, e.g.
// Layouts/PedidoTest.DocumentoExatoEValidoNosDoisAmbientes/NFe400.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PedidoTest,
    ::testing::Values(
        CasoPedido{"NFe310", NFe, "3.10", "NFe/consStatServ_v3.10.xsd",
                   "consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "<cUF>35</cUF>"},
        CasoPedido{"NFe400", NFe, "4.00", "NFe/consStatServ_v4.00.xsd",
                   "consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "<cUF>35</cUF>"},
        CasoPedido{"CTe300", CTe, "3.00", "CTe/consStatServCTe_v3.00.xsd",
                   "consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\"", ""},
        CasoPedido{"CTe400", CTe, "4.00", "CTe/consStatServCTe_v4.00.xsd",
                   "consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\"", "<cUF>35</cUF>"},
        CasoPedido{"MDFe300", MDFe, "3.00", "MDFe/consStatServMDFe_v3.00.xsd",
                   "consStatServMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"", ""},
        CasoPedido{"NFCom100", Novo<nfcom::TConsStatServ>, "1.00", "NFCom/consStatServNFCom_v1.00.xsd",
                   "consStatServNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\"", ""},
        CasoPedido{"NF3e100", Novo<nf3e::TConsStatServ>, "1.00", "NF3e/consStatServNF3e_v1.00.xsd",
                   "consStatServNF3e xmlns=\"http://www.portalfiscal.inf.br/nf3e\"", ""},
        CasoPedido{"BPe100", Novo<bpe::TConsStatServ>, "1.00", "BPe/consStatServBPe_v1.00.xsd",
                   "consStatServBPe xmlns=\"http://www.portalfiscal.inf.br/bpe\"", ""},
        CasoPedido{"DCe100", Novo<dce::TConsStatServ>, "1.00", "DCe/consStatServDCe_v1.00.xsd",
                   "consStatServDCe xmlns=\"http://www.portalfiscal.inf.br/dce\"", "<cUF>35</cUF>"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The CTe 3.00 layout has no cUF, so a request carrying one must be rejected.
TEST(PedidoStatus, SchemaRecusaOQueNaoEhDoLayout) {
  // The checks above mean something only if the schemas reject what does not belong.
  EXPECT_NE(
      TValidadorXsd(kSchemas + "CTe/consStatServCTe_v3.00.xsd")
          .Validar("<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><tpAmb>1"
                   "</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServCte>"),
      "");
  // A truncated document must come back as error text, not as an empty string.
  EXPECT_NE(TValidadorXsd(kSchemas + "NFe/consStatServ_v4.00.xsd").Validar("<consStatServ"), "");
}

// Whether cUF goes into the request is data an authoriser may override; the schema holds either way: the
// opposite of each family's own choice fails it.
TEST(PedidoStatus, CUFContrarioAoSchemaFalha) {
  // The request is held as TConsStatServLeiaute, the type that exposes ComCUF and SetComCUF.
  struct Caso {
    const char* nome;
    std::unique_ptr<TConsStatServLeiaute> pedido;
    const char* schema;
  };
  Caso casos[] = {{"NFCom", std::make_unique<nfcom::TConsStatServ>(), "NFCom/consStatServNFCom_v1.00.xsd"},
                  {"NF3e", std::make_unique<nf3e::TConsStatServ>(), "NF3e/consStatServNF3e_v1.00.xsd"},
                  {"BPe", std::make_unique<bpe::TConsStatServ>(), "BPe/consStatServBPe_v1.00.xsd"},
                  {"DCe", std::make_unique<dce::TConsStatServ>(), "DCe/consStatServDCe_v1.00.xsd"}};
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    c.pedido->SetcUF(41);
    c.pedido->SetVersao("1.00");
    // Inverts the family's default, so the generated document disagrees with its schema.
    c.pedido->SetComCUF(!c.pedido->ComCUF());
    EXPECT_TRUE(c.pedido->GerarXML());
    const std::string& xml = c.pedido->Gerador().ArquivoFormatoXML();
    // The cUF element is present exactly when the flag now says so.
    EXPECT_EQ(xml.find("<cUF>41</cUF>") != std::string::npos, c.pedido->ComCUF()) << xml;
    EXPECT_NE(TValidadorXsd(kSchemas + c.schema).Validar(xml), "") << xml;
  }
}

// tpAmb is never set, so the default production value 1 is written; cUF 21 is written as two
// digits.
TEST(PedidoStatus, NFeMAProducao) {
  nfe::TConsStatServ pedido;
  pedido.SetcUF(21);
  pedido.SetVersao("3.10");
  EXPECT_TRUE(pedido.GerarXML());
  EXPECT_EQ(pedido.Gerador().ArquivoFormatoXML(),
            "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\"><tpAmb>1</tpAmb>"
            "<cUF>21</cUF><xServ>STATUS</xServ></consStatServ>");
}

// cUF is zero-padded to two digits: 5 becomes 05 and 0 becomes 00, both accepted; 100 needs three
// digits, is still written, but GerarXML returns false.
TEST(PedidoStatus, cUFForaDaFaixaGeraAlertaENaoLevanta) {
  struct Caso {
    int cUF;
    const char* escrito;
    bool ok;
  };
  for (const Caso c :
       {Caso{5, "<cUF>05</cUF>", true}, Caso{0, "<cUF>00</cUF>", true}, Caso{100, "<cUF>100</cUF>", false}}) {
    nfe::TConsStatServ pedido;
    pedido.SetcUF(c.cUF);
    pedido.SetVersao("4.00");
    EXPECT_EQ(pedido.GerarXML(), c.ok);
    // The value appears in the output even when generation fails.
    EXPECT_NE(pedido.Gerador().ArquivoFormatoXML().find(c.escrito), std::string::npos) << c.cUF;
  }
  nfe::TConsStatServ pedido;
  pedido.SetcUF(123);
  pedido.SetVersao("4.00");
  EXPECT_FALSE(pedido.GerarXML());
  // Exactly one alert, naming the root tag with its attributes, the field id FP04/cUF with its
  // description, and the offending value.
  ASSERT_EQ(pedido.Gerador().ListaDeAlertas().size(), 1u);
  EXPECT_EQ(
      pedido.Gerador().ListaDeAlertas()[0],
      "TAG:<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"> ID:FP04/cUF(Código do "
      "UF (Unidade da Federação)) - Tamanho maior que o máximo permitido [123].");

  // A second run writes a fresh document and reports only its own alerts.
  pedido.SetcUF(35);
  EXPECT_TRUE(pedido.GerarXML());
  // find and rfind both at 0 mean a single root opening tag: the second run replaced the document
  // rather than appending to it.
  EXPECT_EQ(pedido.Gerador().ArquivoFormatoXML().find("<consStatServ"), 0u);
  EXPECT_EQ(pedido.Gerador().ArquivoFormatoXML().rfind("<consStatServ"), 0u);
}

// With no version set, MDFe writes an empty versao attribute without raising an alert.
TEST(PedidoStatus, VersaoVaziaNaoAlerta) {
  mdfe::TConsStatServ pedido;
  EXPECT_TRUE(pedido.GerarXML());
  EXPECT_EQ(pedido.Gerador().ArquivoFormatoXML(),
            "<consStatServMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"\"><tpAmb>1</tpAmb>"
            "<xServ>STATUS</xServ></consStatServMDFe>");
}

TEST(PedidoStatus, IdentificadoresDosCamposNosAlertas) {
  // cUF is field FP04 where the layout has it; layouts without cUF ignore the value.
  struct Caso {
    std::unique_ptr<TConsStatServDFe> pedido;
    const char* versao;
    const char* idcUF;
  };
  // NFe and CTe 4.00 both report a cUF fault under field id FP04.
  Caso casos[] = {{NFe(), "4.00", "FP04/cUF"}, {CTe(), "4.00", "FP04/cUF"}};
  for (auto& c : casos) {
    c.pedido->SetcUF(999);
    c.pedido->SetVersao(c.versao);
    EXPECT_FALSE(c.pedido->GerarXML());
    ASSERT_EQ(c.pedido->Gerador().ListaDeAlertas().size(), 1u);
    EXPECT_NE(c.pedido->Gerador().ListaDeAlertas()[0].find(c.idcUF), std::string::npos);
  }
  // With version 3.00, CTe behaves like MDFe and ignores the out-of-range cUF, so whether cUF is
  // written depends on the version, not only on the family.
  for (auto criar : {CTe, MDFe}) {
    auto pedido = criar();
    pedido->SetcUF(999);
    pedido->SetVersao("3.00");
    EXPECT_TRUE(pedido->GerarXML());
  }
}

TEST(PedidoStatus, NomeDoArquivoPeloRelogio) {
  // With the clock fixed, the name is the timestamp as yyyymmddhhmmss followed by -ped-sta.xml:
  // 2024-02-05 07:08:09 gives 20240205070809.
  const TRelogioFixo relogio(TDataHora::De(2024, 2, 5, 7, 8, 9));
  EXPECT_EQ(cte::TConsStatServ().ObterNomeArquivo(), "20240205070809-ped-sta.xml");
}

}  // namespace
}  // namespace quorel
