// Signing, validation and hashing through the facade with the configured certificate back end and
// the test PKI's PFX file (A1) or SoftHSM2 token (A3).
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "security/TDFeCapicom.h"
#include "security/TDFeSSL.h"
#include "tests/support/Arquivos.h"
#include "tests/support/DocumentoAssinatura.h"
#include "tests/support/MaterialAssinatura.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

using teste::PKI;

// A lower-case encoding name; the signed text must start with this declaration exactly as it was
// given.
const std::string kDeclaracaoMinuscula = R"(<?xml version="1.0" encoding="utf-8"?>)";
const std::string kNFe =
    teste::DocumentoNFe("<ide><cUF>35</cUF><natOp>Venda de mercadoria à São Paulo</natOp></ide>");

// Every test signs with the A1 certificate in client-aes.pfx through the CAPICOM SOAP back end;
// FPasta holds files for hashing and for xmlsec1.
class FachadaA1 : public ::testing::Test {
 protected:
  void SetUp() override {
    FSSL.SetSSLLib(TSSLLib::libCapicomSoap);
    FSSL.SetArquivoPFX(PKI("client-aes.pfx"));
    FSSL.SetSenha(teste::kSenha);
  }
  // NFe is the element that receives the Signature, and infNFe is the element whose Id it
  // references.
  std::string Assinar(const std::string& xml) { return FSSL.Assinar(xml, "NFe", "infNFe"); }

  TDFeSSL FSSL;
  teste::TPastaTemporaria FPasta;
};

TEST_F(FachadaA1, AssinadoGuardaADeclaracaoDoChamadorEConfere) {
  const std::string assinado = Assinar(kDeclaracaoMinuscula + kNFe);

  // kNFe.size() - 6 drops the closing </NFe>, which is six characters, so the Signature must sit
  // right after the signed content and before that closing tag.
  EXPECT_TRUE(assinado.starts_with(kDeclaracaoMinuscula + kNFe.substr(0, kNFe.size() - 6) +
                                   R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo>)"))
      << assinado;
  EXPECT_TRUE(assinado.ends_with("</X509Certificate></X509Data></KeyInfo></Signature></NFe>"));
  EXPECT_NE(assinado.find(R"(<Reference URI="#NFe35261212345678000195550010000000011000000019">)"),
            std::string::npos);

  std::string msg;
  EXPECT_TRUE(FSSL.VerificarAssinatura(assinado, msg, "infNFe")) << msg;
  // An independent check: xmlsec1 verifies the same text, given the Id attribute's element as
  // namespace:name, and an empty result means it passed.
  EXPECT_EQ(teste::ConferirNoXmlsec1(assinado, "http://www.portalfiscal.inf.br/nfe:infNFe", FPasta.Caminho()),
            "");
}

// Line breaks are dropped from the returned text; the signature must cover that text, not the one
// given.
TEST_F(FachadaA1, TextoComQuebrasDeLinhaSaiNumaLinhaEConfere) {
  // CRLF and LF breaks plus indentation, both outside and inside the signed element.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
      "  <infNFe Id=\"NFe35\" versao=\"4.00\">\n    <ide>\n      <cUF>35</cUF>\n    </ide>\n  "
      "</infNFe>\n</NFe>\n";
  const std::string assinado = Assinar(xml);
  EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
  std::string msg;
  EXPECT_TRUE(FSSL.VerificarAssinatura(assinado, msg, "infNFe")) << msg;
}

TEST_F(FachadaA1, AlteradoDepoisDeAssinadoNaoConfere) {
  std::string assinado = Assinar(kNFe);
  // Seven characters are replaced by seven inside the signed element, so the XML stays well formed
  // and only the digest check can fail.
  assinado.replace(assinado.find("<cUF>35"), 7, "<cUF>41");
  std::string msg;
  EXPECT_FALSE(FSSL.VerificarAssinatura(assinado, msg, "infNFe"));
  EXPECT_EQ(msg, "Assinatura inválida: o resumo (DigestValue) não confere com o conteúdo assinado");
}

TEST_F(FachadaA1, AntesDeAssinarQueMudaOTextoDecideOResultado) {
  std::vector<std::string> recebidos;
  // The hook receives the text by reference along with the other five arguments; when it changes
  // the text, Assinar returns the changed text as it is, with no Signature added.
  FSSL.SetAntesDeAssinar([&](std::string& xml, const std::string& doc, const std::string& inf,
                             const std::string& no, const std::string& ns, const std::string& id) {
    recebidos = {xml, doc, inf, no, ns, id};
    if (xml == "<mudar/>") xml = "<mudado/>";
  });
  EXPECT_EQ(FSSL.Assinar("<mudar/>", "d", "i", "s", "n", " Id=\"x\""), "<mudado/>");
  EXPECT_EQ(recebidos, (std::vector<std::string>{"<mudar/>", "d", "i", "s", "n", " Id=\"x\""}));

  // Unchanged by the hook: the back end signs.
  std::string msg;
  EXPECT_TRUE(FSSL.VerificarAssinatura(Assinar(kNFe), msg, "infNFe")) << msg;
}

TEST_F(FachadaA1, ValidaPedidosDeStatusPelosSchemasOficiais) {
  // QUOREL_SOURCE_DIR comes from the build; the schemas are read from the source tree.
  const std::string schemas = std::string(QUOREL_SOURCE_DIR) + "/resources/Schemas/";
  std::string msg;
  EXPECT_TRUE(FSSL.Validar(
      R"(<consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>)",
      schemas + "NFe/consStatServ_v4.00.xsd", msg))
      << msg;
  EXPECT_TRUE(FSSL.Validar(
      R"(<consStatServMDFe xmlns="http://www.portalfiscal.inf.br/mdfe" versao="3.00"><tpAmb>1</tpAmb><xServ>STATUS</xServ></consStatServMDFe>)",
      schemas + "MDFe/consStatServMDFe_v3.00.xsd", msg))
      << msg;
  EXPECT_FALSE(FSSL.Validar(
      "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">\n<tpAmb>3</tpAmb>\n"
      "<cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe>",
      schemas + "CTe/consStatServCTe_v4.00.xsd", msg));
  EXPECT_TRUE(msg.starts_with("Linha 2: Element '{http://www.portalfiscal.inf.br/cte}tpAmb'")) << msg;
}

TEST_F(FachadaA1, CalcHashNasTresFormasEDeArquivo) {
  // SHA-256 of abc in upper-case hex.
  const std::string sha256Abc = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  EXPECT_EQ(FSSL.CalcHash(std::string_view("abc"), TSSLDgst::dgstSHA256, TSSLHashOutput::outHexa), sha256Abc);
  std::istringstream stream("abc");
  EXPECT_EQ(FSSL.CalcHash(stream, TSSLDgst::dgstSHA256, TSSLHashOutput::outBase64),
            "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  // A list of lines is hashed as if each line, the last one included, were followed by CRLF.
  EXPECT_EQ(FSSL.CalcHash(std::vector<std::string>{"abc", "def"}, TSSLDgst::dgstMD5),
            FSSL.CalcHash(std::string_view("abc\r\ndef\r\n"), TSSLDgst::dgstMD5));

  const std::string arquivo = FPasta.Arquivo("dados.bin");
  teste::GravarArquivo(arquivo, "abc");
  EXPECT_EQ(FSSL.CalcHashArquivo(arquivo, TSSLDgst::dgstSHA256), sha256Abc);
  // The raw binary digest is the 32 bytes of SHA-256.
  EXPECT_EQ(FSSL.CalcHashArquivo(arquivo, TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary).size(), 32u);
  try {
    // A missing file raises std::system_error with the errno condition and a message that starts
    // with the path.
    FSSL.CalcHashArquivo(FPasta.Arquivo("nao-existe.bin"), TSSLDgst::dgstSHA256);
    ADD_FAILURE() << "sem erro";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(
        std::string(e.what()).starts_with("Erro ao abrir o arquivo " + FPasta.Arquivo("nao-existe.bin")));
  }
}

TEST_F(FachadaA1, CalcHashAssinadoConfereComOCertificado) {
  const std::string assinatura =
      FSSL.CalcHash(std::string_view("abc"), TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary, true);
  const UniqueX509 cert = teste::LerCertificadoPEM(PKI("client.crt"));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  ASSERT_EQ(EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(cert.get())), 1);
  EXPECT_EQ(EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()),
                             assinatura.size(), reinterpret_cast<const unsigned char*>("abc"), 3),
            1);
}

// The A3 certificate: its key never leaves the token; the signature is made there.
TEST(FachadaA3, AssinaComAChaveDoToken) {
  // Supplies a facade set up for the token, and a folder of its own for xmlsec1.
  teste::TTokenTeste token;
  const std::string assinado = token.SSL().Assinar(kNFe, "NFe", "infNFe");
  EXPECT_EQ(token.SSL().CertTipo(), TSSLTipoCertificado::tpcA3);
  std::string msg;
  EXPECT_TRUE(token.SSL().VerificarAssinatura(assinado, msg, "infNFe")) << msg;
  EXPECT_EQ(teste::ConferirNoXmlsec1(assinado, "http://www.portalfiscal.inf.br/nfe:infNFe", token.Pasta()),
            "");
}

}  // namespace
}  // namespace quorel
