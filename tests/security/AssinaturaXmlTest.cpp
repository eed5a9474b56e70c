// Enveloped signatures made by the engine, checked in process and by the xmlsec1 command-line tool.
#include "assinatura/AssinaturaXml.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Arquivos.h"
#include "tests/support/DocumentoAssinatura.h"
#include "tests/support/MaterialAssinatura.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using teste::PKI;

// The one-line template the base class writes for URI "ID3512..." with the certificate.
const std::string kModelo = teste::ModeloAssinatura("#ID1101113512345678000195550010000000011000000019");

// The declaration is kept apart so the tests can check that signing keeps it when present and adds
// none when absent.
const std::string kDeclaracao = R"(<?xml version="1.0" encoding="UTF-8"?>)";
// The infEvento Id equals the URI written into kModelo. The accented text and the &amp; entity put
// non-ASCII UTF-8 and an escaped character inside the signed element.
const std::string kInicio =
    R"(<evento xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00">)"
    R"(<infEvento Id="ID1101113512345678000195550010000000011000000019"><cOrgao>35</cOrgao>)"
    R"(<xCorrecao>Endereço: Rua São João, 10 &amp; fundos</xCorrecao></infEvento>)";
const std::string kFim = "</evento>";

// A whole document with the unsigned signature template placed just before the closing root tag.
std::string DocumentoComModelo() {
  return kDeclaracao + kInicio + kModelo + kFim;
}

// Returns the certificate's DER encoding as base64 on one line, the form compared against the
// X509Certificate element. i2d_X509 allocates the DER buffer, which is freed after encoding.
std::string Base64Der(X509* cert) {
  unsigned char* der = nullptr;
  const int n = i2d_X509(cert, &der);
  // Base64 needs 4 characters per 3 bytes, rounded up, plus one for the NUL that EVP_EncodeBlock
  // writes. For example, 1000 DER bytes give 4*334+1 = 1337. The string is then cut to the length
  // EVP_EncodeBlock returns.
  std::string b64(4 * ((static_cast<std::size_t>(n) + 2) / 3) + 1, '\0');
  b64.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), der, n)));
  OPENSSL_free(der);
  return b64;
}

// Overlapping matches are counted too, because each search restarts one character after the
// previous match.
std::size_t Ocorrencias(const std::string& s, const std::string& sub) {
  std::size_t n = 0;
  for (std::size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) ++n;
  return n;
}

// Each test gets the test PKI's client certificate and key, plus a fresh temporary folder for the
// files xmlsec1 needs.
class AssinaturaXml : public ::testing::Test {
 protected:
  void SetUp() override {
    FCertificado = teste::LerCertificadoPEM(PKI("client.crt"));
    FChave = teste::LerChavePEM(PKI("client.key"));
    ASSERT_TRUE(FCertificado && FChave);
  }

  // Empty XPath and namespace arguments leave the signature node at its default, which the failure
  // cases report as .//ds:Signature.
  std::string Assinar(const std::string& xml, const std::string& infElement = "infEvento") {
    return AssinarXml(xml, infElement, "", "", FCertificado.get(), FChave.get());
  }

  UniqueX509 FCertificado;
  UniqueEVP_PKEY FChave;
  teste::TPastaTemporaria FPasta;
};

// After signing, the result must meet several checks. It stays on one line and keeps the original
// prefix. It holds exactly one X509Certificate, equal to the signer's. The digest and signature
// values are no longer empty. In-process verification succeeds with an empty message, and xmlsec1
// reports nothing.
TEST_F(AssinaturaXml, AssinadoNumaLinhaConfereAquiENoXmlsec1) {
  const std::string assinado = Assinar(DocumentoComModelo());

  EXPECT_EQ(assinado.find('\n'), std::string::npos);
  EXPECT_TRUE(assinado.starts_with(kDeclaracao + kInicio)) << assinado;
  EXPECT_TRUE(assinado.ends_with("</Signature></evento>"));
  EXPECT_EQ(Ocorrencias(assinado, "<X509Certificate>"), 1u);
  EXPECT_NE(assinado.find("<X509Certificate>" + Base64Der(FCertificado.get()) + "</X509Certificate>"),
            std::string::npos);
  EXPECT_EQ(assinado.find("<DigestValue></DigestValue>"), std::string::npos);
  EXPECT_EQ(assinado.find("<SignatureValue></SignatureValue>"), std::string::npos);

  std::string msg;
  EXPECT_TRUE(VerificarAssinaturaXml(assinado, msg, "infEvento", "", "")) << msg;
  EXPECT_EQ(msg, "");

  // xmlsec1 is told that the id attribute belongs to infEvento in the NFe namespace. An empty
  // result means it accepted the signature.
  EXPECT_EQ(
      teste::ConferirNoXmlsec1(assinado, "http://www.portalfiscal.inf.br/nfe:infEvento", FPasta.Caminho()),
      "");
}

// The key lives on a test token reached through PKCS#11 rather than in a PEM file. The signature
// must still verify and carry the token's certificate.
TEST_F(AssinaturaXml, ChaveDoTokenA3AssinaPeloPKCS11) {
  teste::TTokenTeste token;
  const std::string assinado =
      AssinarXml(DocumentoComModelo(), "infEvento", "", "", token.Certificado(), token.Chave());
  std::string msg;
  EXPECT_TRUE(VerificarAssinaturaXml(assinado, msg, "infEvento", "", "")) << msg;
  EXPECT_NE(assinado.find(Base64Der(token.Certificado())), std::string::npos);
  EXPECT_EQ(teste::ConferirNoXmlsec1(assinado, "http://www.portalfiscal.inf.br/nfe:infEvento", token.Pasta()),
            "");
}

// A document that starts at the root element must come back starting there, with no declaration
// added.
TEST_F(AssinaturaXml, SemDeclaracaoContinuaSemDeclaracao) {
  const std::string assinado = Assinar(kInicio + kModelo + kFim);
  EXPECT_TRUE(assinado.starts_with(kInicio)) << assinado;
}

// The caller names the Signature node with its own sig prefix bound to the XML-DSig namespace. The
// same XPath and binding must then work for verification.
TEST_F(AssinaturaXml, NoDeAssinaturaPorXPathComPrefixoProprio) {
  const std::string assinado =
      AssinarXml(DocumentoComModelo(), "infEvento", ".//sig:Signature",
                 R"(xmlns:sig="http://www.w3.org/2000/09/xmldsig#")", FCertificado.get(), FChave.get());
  std::string msg;
  EXPECT_TRUE(VerificarAssinaturaXml(assinado, msg, "infEvento", ".//sig:Signature",
                                     R"(xmlns:sig="http://www.w3.org/2000/09/xmldsig#")"))
      << msg;
}

// Each case must raise EZeltDFeException with a message that begins with the listed text. The
// cases are: a key from another pair, no signature template, an Id that belongs to infEvento while
// infNFe is asked for, and a document cut before its closing tag.
TEST_F(AssinaturaXml, FalhasAoAssinar) {
  const UniqueEVP_PKEY outraChave = teste::LerChavePEM(PKI("client2.key"));
  struct Caso {
    std::string xml;
    EVP_PKEY* chave;
    std::string infElement;
    std::string mensagem;
  } casos[] = {
      {DocumentoComModelo(), outraChave.get(), "infEvento",
       "A chave privada não corresponde ao Certificado Digital"},
      {kDeclaracao + kInicio + kFim, FChave.get(), "infEvento",
       "Elemento de assinatura não encontrado: .//ds:Signature"},
      {DocumentoComModelo(), FChave.get(), "infNFe",
       "O Id \"ID1101113512345678000195550010000000011000000019\" referenciado pela assinatura não é do "
       "elemento infNFe"},
      {kInicio + kModelo, FChave.get(), "infEvento", "Erro ao carregar o XML a assinar:\nLinha 1: "},
  };
  for (const Caso& c : casos) {
    try {
      AssinarXml(c.xml, c.infElement, "", "", FCertificado.get(), c.chave);
      // Reached only if AssinarXml returned normally, which counts as a failure for every case
      // here.
      ADD_FAILURE() << "sem erro para: " << c.mensagem;
    } catch (const EZeltDFeException& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.mensagem)) << e.what();
    }
  }
}

// Text swaps applied to a good signed document, and the reason each must be refused with.
TEST_F(AssinaturaXml, AlteradoOuMalReferenciadoNaoConfere) {
  const std::string assinado = Assinar(DocumentoComModelo());
  // "<SignatureValue>" is 16 characters long, so offset 20 lands on the fifth base64 character of
  // the value. Swapping it between A and B always changes it.
  const std::size_t valor = assinado.find("<SignatureValue>") + 20;
  std::string assinaturaTrocada = assinado;
  assinaturaTrocada[valor] = assinaturaTrocada[valor] == 'A' ? 'B' : 'A';
  std::string conteudoTrocado = assinado;
  // Replaces the 10 characters "<cOrgao>35" with "<cOrgao>91", altering signed content after its
  // digest was taken.
  conteudoTrocado.replace(conteudoTrocado.find("<cOrgao>35"), 10, "<cOrgao>91");
  std::string idRepetido = assinado;
  // Inserts a second element carrying the same Id before cOrgao, so the reference matches two
  // elements.
  idRepetido.replace(idRepetido.find("<cOrgao>"), 0,
                     R"(<x Id="ID1101113512345678000195550010000000011000000019"/>)");

  // Keeps everything up to KeyInfo and closes with an empty KeyInfo. This drops the certificate
  // while the document stays well formed.
  const std::string semCertificado =
      assinado.substr(0, assinado.find("<KeyInfo>")) + "<KeyInfo></KeyInfo></Signature>" + kFim;
  const UniqueX509 outro = teste::LerCertificadoPEM(PKI("client2.crt"));
  std::string outroCertificado = assinado;
  // 17 is the length of "<X509Certificate>", so only the base64 body is replaced, with client2's
  // certificate, whose key did not make the signature.
  const std::size_t c = outroCertificado.find("<X509Certificate>") + 17;
  outroCertificado.replace(c, outroCertificado.find("</X509Certificate>") - c, Base64Der(outro.get()));

  struct Caso {
    std::string nome, xml, infElement, mensagem;
  } casos[] = {
      {"sem certificado", semCertificado, "infEvento", "Certificado Digital não encontrado na assinatura"},
      {"certificado de outro", outroCertificado, "infEvento", "Assinatura inválida: o valor da assinatura"},
      {"conteúdo", conteudoTrocado, "infEvento", "Assinatura inválida: o resumo (DigestValue) não confere"},
      {"valor", assinaturaTrocada, "infEvento",
       "Assinatura inválida: o valor da assinatura (SignatureValue)"},
      {"Id repetido", idRepetido, "infEvento",
       "Id \"ID1101113512345678000195550010000000011000000019\" repetido"},
      {"outro elemento", assinado, "infNFe", "O Id \"ID110111351234567800019555001"},
      {"sem assinatura", kInicio + kFim, "infEvento", "Assinatura não encontrada no XML"},
      {"mal formado", assinado.substr(0, assinado.size() - 3), "infEvento", "XML mal formado:\nLinha 1: "},
  };
  for (const Caso& c : casos) {
    // msg starts non-empty, so the prefix check also proves that the verifier wrote its own
    // reason.
    std::string msg = "lixo";
    EXPECT_FALSE(VerificarAssinaturaXml(c.xml, msg, c.infElement, "", "")) << c.nome;
    EXPECT_TRUE(msg.starts_with(c.mensagem)) << c.nome << ": " << msg;
  }
}

// The DOCTYPE declares an external entity that points at a local file. Whether signing succeeds or
// raises, the file's text must appear neither in the output nor in the error message.
TEST_F(AssinaturaXml, EntidadeExternaNuncaELida) {
  const fs::path segredo = FPasta.Caminho() / "segredo.txt";
  teste::GravarArquivo(segredo, "SEGREDO-DO-SERVIDOR");
  const std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE evento [<!ENTITY e SYSTEM "file://)" +
      segredo.string() + R"(">]>)" + kInicio + "<xObs>&e;</xObs>" + kModelo + kFim;
  try {
    const std::string assinado = Assinar(xml);
    EXPECT_EQ(assinado.find("SEGREDO"), std::string::npos) << assinado;
  } catch (const EZeltDFeException& e) {
    EXPECT_EQ(std::string(e.what()).find("SEGREDO"), std::string::npos) << e.what();
  }
}

// Status calls of several components may sign at the same time: the libraries start once and each
// signature keeps its own context.
TEST_F(AssinaturaXml, AssinaturasSimultaneasConferem) {
  // Four threads each sign and verify five times. Each thread writes only its own slot, so an
  // empty string in every slot means all twenty signatures verified without an exception.
  std::vector<std::string> resultados(4);
  std::vector<std::thread> threads;
  for (std::string& r : resultados) {
    threads.emplace_back([&r, this] {
      try {
        for (int i = 0; i < 5; ++i) {
          std::string msg;
          // A slot is written only on failure, keeping the last failing reason.
          if (!VerificarAssinaturaXml(Assinar(DocumentoComModelo()), msg, "infEvento", "", "")) r = msg;
        }
      } catch (const std::exception& e) {
        r = e.what();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& r : resultados) EXPECT_EQ(r, "");
}

}  // namespace
}  // namespace quorel
