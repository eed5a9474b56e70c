// Status reply documents of every family: real replies, current layouts and bad input.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>

#include "status/bpe/TRetConsStatServ.h"
#include "status/cte/TRetConsStatServ.h"
#include "status/dce/TRetConsStatServ.h"
#include "status/mdfe/TRetConsStatServ.h"
#include "status/nf3e/TRetConsStatServ.h"
#include "status/nfcom/TRetConsStatServ.h"
#include "status/nfe/TRetConsStatServ.h"
#include "tests/status/ValidadorXsd.h"
#include "xml/TextoXml.h"

namespace quorel {
namespace {

// Reads a file from the test data directory as raw bytes. A missing file records a failure but
// lets the test go on with an empty string, which the callers' ASSERT_FALSE(documento.empty())
// then stops.
std::string LerDados(const std::string& nome) {
  std::ifstream f(QUOREL_SOURCE_DIR "/tests/status/dados/" + nome, std::ios::binary);
  EXPECT_TRUE(f) << nome;
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The factories are plain functions so a CasoReal can store them in its std::function, and tests
// can loop over {NFe, CTe, MDFe}.
std::unique_ptr<TRetConsStatServDFe> NFe() {
  return std::make_unique<nfe::TRetConsStatServ>();
}
std::unique_ptr<TRetConsStatServDFe> CTe() {
  return std::make_unique<cte::TRetConsStatServ>();
}
std::unique_ptr<TRetConsStatServDFe> MDFe() {
  return std::make_unique<mdfe::TRetConsStatServ>();
}

// Gives the whole text to the reader and parses it. Reusing one object keeps the fields of earlier
// reads, and the SOAP-fault and bad-date tests depend on that.
bool Ler(TRetConsStatServDFe& r, std::string texto) {
  r.Leitor().SetArquivo(std::move(texto));
  return r.LerXml();
}

// One captured server reply and the fields expected from it. The fields that are the same in every
// case are checked directly in the test instead.
struct CasoReal {
  const char* arquivo;
  const char* resultado;  // element of the SOAP body that holds the reply document
  std::function<std::unique_ptr<TRetConsStatServDFe>()> criar;
  const char* versao;
  const char* verAplic;
  const char* xMotivo;
  int cUF;
  TDataHora dhRecbto;
};

// gtest prints a parameter with this in failure messages, so the file name is shown instead of the
// struct's raw bytes.
void PrintTo(const CasoReal& c, std::ostream* os) {
  *os << c.arquivo;
}

class RetornoRealTest : public ::testing::TestWithParam<CasoReal> {};

TEST_P(RetornoRealTest, LeOsCamposDoDocumentoRecortado) {
  const CasoReal& c = GetParam();
  const std::string soap = LerDados(c.arquivo);
  // Cuts the reply document out of the SOAP body. An empty result means the element was not found
  // in the capture.
  const std::string documento = ConteudoDoElemento(soap, c.resultado);
  ASSERT_FALSE(documento.empty());

  // Each text gets a fresh reader, so the document alone and the full envelope must both produce
  // the same fields.
  for (const std::string& texto : {documento, soap}) {  // the envelope around it changes nothing
    auto r = c.criar();
    ASSERT_TRUE(Ler(*r, texto));
    EXPECT_EQ(r->versao(), c.versao);
    // All four captures are test-environment replies with cStat 107, tMed 1 and no dhRetorno or
    // xObs, so these values are not part of CasoReal.
    EXPECT_EQ(r->tpAmb(), TdoxTipoAmbiente::taHomologacao);
    EXPECT_EQ(r->verAplic(), c.verAplic);
    EXPECT_EQ(r->cStat(), 107);
    EXPECT_EQ(r->xMotivo(), c.xMotivo);
    EXPECT_EQ(r->cUF(), c.cUF);
    EXPECT_EQ(r->dhRecbto(), c.dhRecbto);
    EXPECT_EQ(r->tMed(), 1);
    EXPECT_TRUE(r->dhRetorno().Vazia());
    EXPECT_EQ(r->xObs(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, RetornoRealTest,
    ::testing::Values(
        CasoReal{"nfe310_sp_hom_107_soap12.xml", "nfeStatusServicoNF2Result", NFe, "3.10", "SP_NFE_PL_008f",
                 "Serviço em Operação", 35, TDataHora::De(2015, 5, 31, 12, 24, 12)},
        CasoReal{"nfe400_svrs_sc_hom_107_soap11.xml", "nfeResultMsg", NFe, "4.00", "SVRS202305251555",
                 "Servico em Operacao", 42, TDataHora::De(2023, 6, 11, 0, 15, 0)},
        CasoReal{"cte300_svrs_hom_107_soap12.xml", "cteStatusServicoCTResult", CTe, "3.00",
                 "RS20220908175702", "Servico em Operacao", 43, TDataHora::De(2022, 12, 14, 10, 55, 59)},
        CasoReal{"mdfe300_peer_mock_107_soap12.xml", "mdfeStatusServicoMDFResult", MDFe, "3.00", "MDFe_2.2.2",
                 "Servico em Operacao", 41, TDataHora::De(2024, 2, 15, 15, 0, 0)}),
    [](const auto& info) {
      // Each suffix is the file name up to its first underscore, e.g.
      // "nfe310_sp_hom_107_soap12.xml" gives "nfe310". The four prefixes differ, so the generated
      // test names are unique.
      const std::string a = info.param.arquivo;
      return a.substr(0, a.find('_'));
    });

// A production reply (tpAmb 1) with a four-digit cStat and no dhRecbto. The character reference
// and &lt; must come back decoded, and the -03:00 dhRetorno must compare equal to its written
// clock time.
TEST(RetornoStatus, CTe400ComCStatDeQuatroDigitosESemDhRecbto) {
  cte::TRetConsStatServ r;
  ASSERT_TRUE(
      Ler(r,
          "<retConsStatServCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>1</tpAmb>"
          "<verAplic>SVRS-4</verAplic><cStat>1107</cStat><xMotivo>Servi&#xE7;o</xMotivo><cUF>43</cUF>"
          "<tMed>12</tMed><dhRetorno>2026-01-02T03:04:05-03:00</dhRetorno><xObs>a &lt; b</xObs>"
          "</retConsStatServCTe>"));
  EXPECT_EQ(r.versao(), "4.00");
  EXPECT_EQ(r.tpAmb(), TdoxTipoAmbiente::taProducao);
  EXPECT_EQ(r.cStat(), 1107);
  EXPECT_EQ(r.xMotivo(), "Serviço");
  EXPECT_TRUE(r.dhRecbto().Vazia());
  EXPECT_EQ(r.tMed(), 12);
  EXPECT_EQ(r.dhRetorno(), TDataHora::De(2026, 1, 2, 3, 4, 5));
  EXPECT_EQ(r.xObs(), "a < b");
}

// The families asked for their status only: their reply read with 107, 108, 109 and a 4-digit cStat,
// each reply checked against the family's own schema, which takes 4 digits only in NFCom's RTC package.
TEST(RetornoStatus, FamiliasSoDeStatusComTresEQuatroDigitos) {
  // ns is the last part of the namespace URL, raiz the root element, and schema a path under
  // resources/Schemas. quatroDigitosNoSchema says whether that schema accepts cStat 1107.
  struct Familia {
    const char* nome;
    std::function<std::unique_ptr<TRetConsStatServDFe>()> criar;
    const char* ns;
    const char* raiz;
    const char* schema;
    bool quatroDigitosNoSchema;
  };
  const Familia familias[] = {
      {"NFCom", [] { return std::make_unique<nfcom::TRetConsStatServ>(); }, "nfcom", "retConsStatServNFCom",
       "NFCom/retConsStatServNFCom_v1.00.xsd", true},
      {"NF3e", [] { return std::make_unique<nf3e::TRetConsStatServ>(); }, "nf3e", "retConsStatServNF3e",
       "NF3e/retConsStatServNF3e_v1.00.xsd", false},
      {"BPe", [] { return std::make_unique<bpe::TRetConsStatServ>(); }, "bpe", "retConsStatServBPe",
       "BPe/retConsStatServBPe_v1.00.xsd", false},
      {"DCe", [] { return std::make_unique<dce::TRetConsStatServ>(); }, "dce", "retConsStatServDCe",
       "DCe/retConsStatServDCe_v1.00.xsd", false},
  };
  for (const Familia& f : familias) {
    // The schema is loaded once per family. If it fails to load, the constructor throws and the
    // test fails.
    const teste::TValidadorXsd schema(QUOREL_SOURCE_DIR "/resources/Schemas/" + std::string(f.schema));
    for (const int cStat : {107, 108, 109, 1107}) {
      SCOPED_TRACE(std::string(f.nome) + " " + std::to_string(cStat));
      // For NFCom and 107 this builds <retConsStatServNFCom xmlns=".../nfcom"
      // versao="1.00">...<cStat>107</cStat>...</retConsStatServNFCom>.
      const std::string xml = std::string("<") + f.raiz + " xmlns=\"http://www.portalfiscal.inf.br/" + f.ns +
                              "\" versao=\"1.00\"><tpAmb>2</tpAmb><verAplic>RS20250101</verAplic><cStat>" +
                              std::to_string(cStat) + "</cStat><xMotivo>Servico</xMotivo><cUF>43</cUF>" +
                              "<dhRecbto>2026-01-05T10:00:00-03:00</dhRecbto><tMed>2</tMed></" + f.raiz + ">";
      // Three digits must always validate, and 1107 only where the flag is set. The second Validar
      // call runs only when the expectation fails, to show libxml2's messages.
      EXPECT_EQ(schema.Validar(xml).empty(), cStat < 1000 || f.quatroDigitosNoSchema) << schema.Validar(xml);
      const auto r = f.criar();
      // The reader must accept 1107 even where the schema rejects it, because reading does not
      // depend on schema validity.
      ASSERT_TRUE(Ler(*r, xml));
      EXPECT_EQ(r->versao(), "1.00");
      EXPECT_EQ(r->tpAmb(), TdoxTipoAmbiente::taHomologacao);
      EXPECT_EQ(r->cStat(), cStat);
      EXPECT_EQ(r->cUF(), 43);
      EXPECT_EQ(r->dhRecbto(), TDataHora::De(2026, 1, 5, 10, 0, 0));
      EXPECT_EQ(r->tMed(), 2);
    }
    // Another family's reply is not this one's.
    EXPECT_FALSE(Ler(*f.criar(), "<retConsStatServ versao=\"4.00\"><cStat>107</cStat></retConsStatServ>"));
  }
}

// Each reader finds only its own root element, so another family's reply yields false rather than
// a partial read.
TEST(RetornoStatus, RaizDeOutraFamiliaNaoEhAchada) {
  const std::string nfe = "<retConsStatServ versao=\"4.00\"><cStat>107</cStat></retConsStatServ>";
  const std::string cte = "<retConsStatServCte versao=\"3.00\"><cStat>107</cStat></retConsStatServCte>";
  EXPECT_FALSE(Ler(*CTe(), nfe));
  EXPECT_FALSE(Ler(*MDFe(), nfe));
  EXPECT_FALSE(Ler(*MDFe(), cte));
  EXPECT_FALSE(Ler(*NFe(), "<retConsStatServMDFe><cStat>107</cStat></retConsStatServMDFe>"));
}

TEST(RetornoStatus, SoapFaultNaoMudaNenhumCampo) {
  nfe::TRetConsStatServ r;
  ASSERT_TRUE(
      Ler(r, "<retConsStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cStat>107</cStat></retConsStatServ>"));
  // A SOAP fault has no reply element, so the read fails. The values from the first read must
  // survive it.
  EXPECT_FALSE(
      Ler(r,
          "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
          "<soap:Reason><soap:Text>Server was unable to process request</soap:Text></soap:Reason>"
          "</soap:Fault></soap:Body></soap:Envelope>"));
  EXPECT_EQ(r.versao(), "4.00");
  EXPECT_EQ(r.tpAmb(), TdoxTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.cStat(), 107);
}

TEST(RetornoStatus, DataComLixoFalhaEMantemOsCamposSeguintes) {
  mdfe::TRetConsStatServ r;
  ASSERT_TRUE(Ler(r, "<retConsStatServMDFe versao=\"3.00\"><tMed>9</tMed></retConsStatServMDFe>"));
  // Fields are read in order and the read stops at the first bad one. Nothing is rolled back:
  // cStat 108 comes before the bad date and is kept, while tMed comes after and stays 9.
  EXPECT_FALSE(Ler(r,
                   "<retConsStatServMDFe versao=\"3.00\"><cStat>108</cStat><dhRecbto>ontem</dhRecbto>"
                   "<tMed>1</tMed></retConsStatServMDFe>"));
  EXPECT_EQ(r.cStat(), 108);  // read before the failure
  EXPECT_EQ(r.tMed(), 9);     // after it: the old value
  // An invalid character reference in text also makes the read fail.
  EXPECT_FALSE(Ler(r, "<retConsStatServMDFe><xMotivo>&#xZZ;</xMotivo></retConsStatServMDFe>"));
}

// cStat is 3 or 4 digits, blanks around them trimmed as a parser does; anything else makes the reply
// unreadable, never a number the server did not send (the reader's digit picking read "-107" as 107
// and "1O7" as 17). The server's reason is kept either way.
TEST(RetornoStatus, CStatSoComTresOuQuatroDigitos) {
  // lido is LerXml's expected result and valor the cStat expected afterwards. Each reader is
  // fresh, so 0 is the untouched value for rejected input.
  struct Caso {
    const char* nome;
    const char* cStat;
    bool lido;
    int valor;
  };
  // For example, "0107" and "\t107\r\n" read as 107, "1 07" and "10107" are rejected, and a
  // character reference spelling a digit is rejected too.
  const Caso casos[] = {
      {"Normal", "107", true, 107},         {"QuatroDigitos", "1107", true, 1107},
      {"ZeroAEsquerda", "0107", true, 107}, {"Negativo", "-107", false, 0},
      {"LetraO", "1O7", false, 0},          {"Mais", "+107", false, 0},
      {"EspacoAntes", " 107", true, 107},   {"EspacoDepois", "107 ", true, 107},
      {"Quebra", "\t107\r\n", true, 107},   {"EspacoNoMeio", "1 07", false, 0},
      {"SoBrancos", "  ", false, 0},        {"DoisDigitos", "10", false, 0},
      {"CincoDigitos", "10107", false, 0},  {"Decimal", "107.0", false, 0},
      {"Referencia", "&#x31;07", false, 0}, {"Vazio", "", false, 0},
      {"Hexadecimal", "0x6B", false, 0},    {"DigitoArabe", "\xD9\xA1\xD9\xA0\xD9\xA7", false, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    for (auto criar : {NFe, CTe, MDFe}) {
      const auto r = criar();
      // Picks the root element from the reader's dynamic type. Every family is given versao 4.00
      // here.
      const std::string raiz = dynamic_cast<nfe::TRetConsStatServ*>(r.get())   ? "retConsStatServ"
                               : dynamic_cast<cte::TRetConsStatServ*>(r.get()) ? "retConsStatServCTe"
                                                                               : "retConsStatServMDFe";
      EXPECT_EQ(Ler(*r, "<" + raiz + " versao=\"4.00\"><tpAmb>2</tpAmb><cStat>" + c.cStat +
                            "</cStat><xMotivo>Servico em Operacao</xMotivo></" + raiz + ">"),
                c.lido)
          << raiz;
      EXPECT_EQ(r->cStat(), c.valor) << raiz;
      // Unlike a bad date, a rejected cStat does not stop the xMotivo after it from being read.
      EXPECT_EQ(r->xMotivo(), "Servico em Operacao") << raiz;
    }
  }
}

// Every cut of a real reply, random bytes and a very long text: no crash, no read past the end
// (checked under ASan), and LerXml is True only when the whole reply element is there.
TEST(RetornoStatus, EntradaRuim) {
  const std::string documento =
      ConteudoDoElemento(LerDados("nfe310_sp_hom_107_soap12.xml"), "nfeStatusServicoNF2Result");
  ASSERT_FALSE(documento.empty());
  // Every proper prefix, from the empty string up to one byte short, must fail and leave cStat at
  // its initial 0.
  for (std::size_t n = 0; n < documento.size(); ++n) {
    nfe::TRetConsStatServ r;
    EXPECT_FALSE(Ler(r, documento.substr(0, n))) << n;
    EXPECT_EQ(r.cStat(), 0);
  }

  // A fixed seed gives the same 256 KiB of noise on every run, so a failure can be reproduced.
  std::mt19937 gerador(31);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string binario(256 * 1024, '\0');
  for (char& c : binario) c = static_cast<char>(byte(gerador));
  for (auto criar : {NFe, CTe, MDFe}) EXPECT_FALSE(Ler(*criar(), binario));

  nfe::TRetConsStatServ r;
  // The reply sits after the noise and 8 MiB of spaces, with more noise after it. It must still be
  // found, so the reader searches the whole text for its root element.
  EXPECT_TRUE(Ler(r, binario + std::string(8 * 1024 * 1024, ' ') + documento + binario));
  EXPECT_EQ(r.cStat(), 107);
}

}  // namespace
}  // namespace quorel
