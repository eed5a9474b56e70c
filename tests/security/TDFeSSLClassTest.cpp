// The back-end base: defaults, "not implemented" messages and the name extractors.
#include <gtest/gtest.h>

#include <functional>

#include "security/NomeClasse.h"
#include "security/TDFeSSL.h"
#include "security/TDFeSSLClass.h"
#include "security/TTransporteCurl.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

// Inherits the constructors and overrides nothing, so every call reaches the base defaults, while
// NomeClasse reports the derived name.
class TBackEndSemNada : public TDFeSSLClass {
 public:
  using TDFeSSLClass::TDFeSSLClass;
};

// A facade left on libNone answers with empty facts instead of raising, defaults the certificate
// type to A1, and its CarregarCertificado loads nothing without throwing.
TEST(TDFeSSLClass, BaseAnswersEmptyCertificateFacts) {
  TDFeSSL ssl;
  EXPECT_EQ(ssl.SSLLib(), TSSLLib::libNone);
  EXPECT_FALSE(ssl.CertificadoLido());
  EXPECT_TRUE(ssl.CertDataVenc().Vazia());
  EXPECT_EQ(ssl.CertNumeroSerie(), "");
  EXPECT_EQ(ssl.CertIssuerName(), "");
  EXPECT_EQ(ssl.CertCertificadora(), "");
  EXPECT_EQ(ssl.CertSubjectName(), "");
  EXPECT_EQ(ssl.CertRazaoSocial(), "");
  EXPECT_EQ(ssl.CertCNPJ(), "");
  EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA1);
  EXPECT_EQ(ssl.HTTPResultCode(), 0);
  EXPECT_EQ(ssl.InternalErrorCode(), 0);
  EXPECT_EQ(ssl.SSLClass().MaterialTLS(), nullptr);
  ssl.CarregarCertificado();
  EXPECT_FALSE(ssl.CertificadoLido());
}

// One row: the call made on a back end and the expected message model.
struct OperacaoNaoProvida {
  const char* nome;
  std::function<void(TDFeSSLClass&)> chamar;
  const char* mensagem;  // %s = class name
};

// Substitutes the first %s; a model without one makes find return npos, and replace then throws
// std::out_of_range.
std::string Preencher(const char* modelo, const std::string& classe) {
  std::string s = modelo;
  s.replace(s.find("%s"), 2, classe);
  return s;
}

TEST(TDFeSSLClass, OperationsNotProvidedRaiseWithTheRunTimeClassName) {
  // The wording differs per operation: Assinar has a comma, Enviar has none, and
  // VerificarAssinatura reports itself as ValidarAssinatura.
  const OperacaoNaoProvida casos[] = {
      {"Assinar", [](TDFeSSLClass& b) { b.Assinar("<a/>", "a", "a", "", "", ""); },
       "%s.Assinar, não implementado"},
      {"Enviar", [](TDFeSSLClass& b) { b.Enviar("<a/>", "https://127.0.0.1/", "acao", ""); },
       "%s.Enviar não implementado"},
      {"Obter", [](TDFeSSLClass& b) { b.Obter("https://127.0.0.1/?wsdl"); },
       "\"Obter\" não suportado em: %s"},
      {"Validar",
       [](TDFeSSLClass& b) {
         // Validar must clear msg before raising; the catch checks that and rethrows so the outer
         // loop still sees the exception.
         std::string msg = "antes";
         try {
           b.Validar("<a/>", "x.xsd", msg);
         } catch (...) {
           EXPECT_EQ(msg, "");
           throw;
         }
       },
       "\"Validar\" não suportado em: %s"},
      {"VerificarAssinatura",
       [](TDFeSSLClass& b) {
         std::string msg;
         b.VerificarAssinatura("<a/>", msg, "", "", "");
       },
       "\"ValidarAssinatura\" não suportado em: %s"},
      {"CalcHash", [](TDFeSSLClass& b) { b.CalcHash("abc", TSSLDgst::dgstSHA1, false); },
       "\"CalcHash\" não suportado em: %s"},
      {"SelecionarCertificado", [](TDFeSSLClass& b) { b.SelecionarCertificado(); },
       "\"SelecionarCertificado\" não suportado em: %s"},
  };
  TDFeSSL ssl;
  // A second back end bound to the same facade, so each message is checked against both run-time
  // class names.
  TBackEndSemNada derivado(ssl);
  for (const auto& caso : casos) {
    // The cast is needed for the braced list to deduce a single pointer type.
    for (TDFeSSLClass* backEnd : {&ssl.SSLClass(), static_cast<TDFeSSLClass*>(&derivado)}) {
      SCOPED_TRACE(std::string(caso.nome) + " em " + backEnd->NomeClasse());
      try {
        caso.chamar(*backEnd);
        ADD_FAILURE() << "nada foi lançado";
      } catch (const EZeltDFeException& e) {
        EXPECT_EQ(e.what(), Preencher(caso.mensagem, backEnd->NomeClasse()));
      }
    }
  }
  EXPECT_EQ(ssl.SSLClass().NomeClasse(), "TDFeSSLClass");
  EXPECT_EQ(derivado.NomeClasse(), "TBackEndSemNada");
}

TEST(NomeClasse, DropsNamespacesOutsideTemplateArguments) {
  EXPECT_EQ(NomeClasse(typeid(TDFeSSL)), "TDFeSSL");
  // The namespace is dropped from the outer type but kept inside template arguments, and the
  // spelling keeps a space before the argument list.
  EXPECT_EQ(NomeClasse(typeid(std::function<void(quorel::TDFeSSL)>)), "function<void (quorel::TDFeSSL)>");
}

TEST(TDFeSSLClass, MontarElementoSignatureWritesTheEmptyTemplate) {
  TDFeSSL ssl;
  // The arguments are the referenced Id, whether to include X509 data, and the attribute text
  // placed in the Signature start tag.
  const std::string comX509 = ssl.SSLClass().MontarElementoSignature("ID1", true, " Id=\"S1\"");
  EXPECT_EQ(comX509,
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"S1\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
            "<Reference URI=\"#ID1\"><Transforms>"
            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
            "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
            "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
  // An empty Id gives an empty URI, and without X509 the KeyInfo element stays empty.
  const std::string semX509 = ssl.SSLClass().MontarElementoSignature("", false, "");
  EXPECT_NE(semX509.find("<Reference URI=\"\">"), std::string::npos);
  EXPECT_NE(semX509.find("<KeyInfo></KeyInfo>"), std::string::npos);
}

struct CasoExtracao {
  const char* nome;
  // A pointer to one of the static extractors, each of which takes the distinguished-name text.
  std::string (*extrair)(std::string_view);
  const char* entrada;
  const char* esperado;
};

// The razão social runs from CN= to the first colon anywhere after it, or else to the comma or the
// end, and is not trimmed; the certificadora is trimmed and stops before RFB or a comma. The CNPJ
// takes the 14 characters after the colon and then drops the mask: 12.345.678/0001-95 gives
// 12.345.678/000, so 12345678000, and 12.ABC.345/01DE-35 gives 12ABC34501D.
TEST(TDFeSSLClass, NameExtractors) {
  const CasoExtracao casos[] = {
      {"razão com CNPJ", TDFeSSLClass::ExtrairRazaoSocialDoSubject,
       "CN=EMPRESA MODELO LTDA:12345678000195, OU=Certificado PJ A1, O=ICP-Brasil, C=BR",
       "EMPRESA MODELO LTDA"},
      {"razão sem CN", TDFeSSLClass::ExtrairRazaoSocialDoSubject, "OU=Teste, O=ACME", ""},
      {"razão até a vírgula", TDFeSSLClass::ExtrairRazaoSocialDoSubject, "CN=SERVIDOR, O=ACME", "SERVIDOR"},
      {"razão até o fim", TDFeSSLClass::ExtrairRazaoSocialDoSubject, "CN=FULANO", "FULANO"},
      {"razão: dois-pontos no resto do texto", TDFeSSLClass::ExtrairRazaoSocialDoSubject, "CN=NOME, OU=AR:X",
       "NOME, OU=AR"},
      {"razão não aparada", TDFeSSLClass::ExtrairRazaoSocialDoSubject, "CN= NOME :1", " NOME "},
      {"certificadora até RFB, aparada", TDFeSSLClass::ExtrairCertificadoraDoIssuer,
       "CN=AC MODELO RFB G5, OU=Secretaria, O=ICP-Brasil, C=BR", "AC MODELO"},
      {"certificadora até a vírgula", TDFeSSLClass::ExtrairCertificadoraDoIssuer, "CN=AC TESTE , O=X",
       "AC TESTE"},
      {"certificadora sem CN", TDFeSSLClass::ExtrairCertificadoraDoIssuer, "O=X", ""},
      {"CNPJ", TDFeSSLClass::ExtrairCNPJDoSubject, "CN=EMPRESA MODELO LTDA:12345678000195, OU=A1, C=BR",
       "12345678000195"},
      {"CNPJ curto no fim", TDFeSSLClass::ExtrairCNPJDoSubject, "CN=EMPRESA:1234", "1234"},
      {"CNPJ sem dois-pontos", TDFeSSLClass::ExtrairCNPJDoSubject, "CN=EMPRESA, O=X", ""},
      {"CNPJ sem CN", TDFeSSLClass::ExtrairCNPJDoSubject, "O=EMPRESA:12345678000195", ""},
      {"CNPJ conta caracteres", TDFeSSLClass::ExtrairCNPJDoSubject, "CN=E:12.345.678/0001-95", "12345678000"},
      {"CNPJ alfanumérico", TDFeSSLClass::ExtrairCNPJDoSubject, "CN=EMPRESA ALFA LTDA:12ABC34501DE35, C=BR",
       "12ABC34501DE35"},
      {"CNPJ alfanumérico com máscara", TDFeSSLClass::ExtrairCNPJDoSubject, "CN=E:12.ABC.345/01DE-35",
       "12ABC34501D"},
      {"CNPJ em minúsculas fica como veio", TDFeSSLClass::ExtrairCNPJDoSubject, "CN=E:12abc34501de35",
       "12abc34501de35"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(caso.extrair(caso.entrada), caso.esperado);
  }
}

}  // namespace
}  // namespace quorel
