// The base class's signature text helpers, compared as whole strings.
#include <gtest/gtest.h>

#include <string>

#include "security/TDFeSSL.h"
#include "security/TDFeSSLClass.h"
#include "tests/support/DocumentoAssinatura.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

// Expected template with URI #NFe35 and an X509 certificate element.
const std::string kModeloNFe35ComX509 = teste::ModeloAssinatura("#NFe35");
// Expected template with an empty URI, no X509 data and Id="S1" on the Signature.
const std::string kModeloSemUriSemX509ComId = teste::ModeloAssinatura("", false, "S1");

class ElementoSignature : public ::testing::Test {
 protected:
  TDFeSSL FSSL;
  TDFeSSLClass& Base() { return FSSL.SSLClass(); }
};

// The Signature goes right before the last closing tag of docElement, and anything after that tag
// is dropped. The URI is # plus the first Id= value found from the sixth character on: in <a
// Id="X"> the root's Id starts at index 3, so NFe35 is used.
TEST_F(ElementoSignature, InserirPoeOModeloAntesDoUltimoFechamento) {
  struct Caso {
    const char* nome;
    std::string xml;
    bool x509;
    std::string docElement, idSignature, esperado;
  } casos[] = {
      {"NF-e", R"(<NFe xmlns="x"><infNFe Id="NFe35"><a>1</a></infNFe></NFe>)", true, "NFe", "",
       R"(<NFe xmlns="x"><infNFe Id="NFe35"><a>1</a></infNFe>)" + kModeloNFe35ComX509 + "</NFe>"},
      {"resto após o fechamento cai", R"(<?xml version="1.0"?><NFe><i Id="NFe35"/></NFe><!-- fim -->)", true,
       "NFe", "", R"(<?xml version="1.0"?><NFe><i Id="NFe35"/>)" + kModeloNFe35ComX509 + "</NFe>"},
      {"Id= antes do 6º caractere não conta", R"(<a Id="X"><b Id="NFe35"/></a>)", true, "a", "",
       R"(<a Id="X"><b Id="NFe35"/>)" + kModeloNFe35ComX509 + "</a>"},
      {"sem Id, último fechamento", "<e><e></e>\n</e>", false, "e", R"( Id="S1")",
       "<e><e></e>\n" + kModeloSemUriSemX509ComId + "</e>"},
  };
  // idSignature is copied as given, leading space included, into the Signature start tag.
  for (const Caso& c : casos)
    EXPECT_EQ(Base().InserirElementoSignature(c.xml, c.x509, c.docElement, c.idSignature), c.esperado)
        << c.nome;
}

// An Id with no opening quote, an Id with no closing quote, and a document element that never
// closes each raise EZeltDFeException with a fixed message.
TEST_F(ElementoSignature, InserirRecusaIdSemAspasEFechamentoAusente) {
  struct Caso {
    std::string xml, docElement, mensagem;
  } casos[] = {
      {"<raiz><a Id=1></a></raiz>", "raiz", "Não encontrei inicio do URI: aspas inicial"},
      {R"(<raiz><a Id="1></a></raiz>)", "raiz", "Não encontrei inicio do URI: aspas final"},
      {R"(<NFe><a Id="1"/></NFe>)", "CTe", "Não encontrei final do elemento: </CTe>"},
  };
  for (const Caso& c : casos) {
    try {
      Base().InserirElementoSignature(c.xml, true, c.docElement, "");
      ADD_FAILURE() << "sem erro: " << c.mensagem;
    } catch (const EZeltDFeException& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

// The XML declaration is dropped unless it names UTF-8, and every CR and LF is removed. Spaces are
// removed only from the last <SignatureValue> through </KeyInfo>, certificates included. An empty
// der keeps only the last X509Certificate; a non-empty der replaces all of them with a single one
// holding der, and fills an empty element too.
TEST(NormalizarXMLAssinado, Casos) {
  const std::string kAssinado =
      "<S><SignatureValue>AB\r\nCD EF</SignatureValue><KeyInfo> "
      "<X509Data><X509Certificate>C1</X509Certificate>"
      "<X509Certificate>C 2</X509Certificate></X509Data> </KeyInfo></S>";
  struct Caso {
    const char* nome;
    std::string xml, der, esperado;
  } casos[] = {
      {"declaração que não é UTF-8 sai, quebras saem", "<?xml version=\"1.0\"?>\r\n<a>\n <b/>\r</a>\n", "",
       "<a> <b/></a>"},
      {"declaração ISO sai", R"(<?xml version="1.0" encoding="ISO-8859-1"?><a/>)", "", "<a/>"},
      {"declaração UTF-8 fica", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", "",
       R"(<?xml version="1.0" encoding="UTF-8"?><a/>)"},
      {"sem certificado informado fica só o último", kAssinado, "",
       "<S><SignatureValue>ABCDEF</SignatureValue><KeyInfo><X509Data><X509Certificate>C2</X509Certificate>"
       "</X509Data></KeyInfo></S>"},
      {"certificado informado troca todos", kAssinado, "MIIX",
       "<S><SignatureValue>ABCDEF</SignatureValue><KeyInfo><X509Data><X509Certificate>MIIX</X509Certificate>"
       "</X509Data></KeyInfo></S>"},
      {"certificado informado preenche o elemento vazio",
       "<S><SignatureValue>AB</SignatureValue><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></S>",
       "MIIX",
       "<S><SignatureValue>AB</SignatureValue><KeyInfo><X509Data><X509Certificate>MIIX</X509Certificate>"
       "</X509Data></KeyInfo></S>"},
      {"sem SignatureValue os espaços ficam", "<a> <b/> </a>", "MIIX", "<a> <b/> </a>"},
      {"espaços saem só da última assinatura até o KeyInfo",
       "<a> <SignatureValue>A B</SignatureValue> </a><SignatureValue>C D</SignatureValue> <KeyInfo> "
       "</KeyInfo> y ",
       "",
       "<a> <SignatureValue>A B</SignatureValue> </a><SignatureValue>CD</SignatureValue><KeyInfo></KeyInfo> "
       "y "},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(TDFeSSLClass::NormalizarXMLAssinado(c.xml, c.der), c.esperado) << c.nome;
}

}  // namespace
}  // namespace quorel
