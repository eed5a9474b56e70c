// The XML engine of this library, installed in the certificate back end as the program starts:
// linking the library is what gives a program signing, signature checking and schema validation.
#include "assinatura/AssinaturaXml.h"
#include "assinatura/ValidacaoSchema.h"
#include "security/MotorXml.h"

namespace quorel {

namespace {

class TMotorXmlsec final : public TMotorXml {
 public:
  std::string Assinar(std::string_view ConteudoXML, std::string_view infElement,
                      std::string_view SignatureNode, std::string_view SelectionNamespaces, X509* Certificado,
                      EVP_PKEY* Chave) const override {
    return AssinarXml(ConteudoXML, infElement, SignatureNode, SelectionNamespaces, Certificado, Chave);
  }
  bool VerificarAssinatura(std::string_view ConteudoXML, std::string& MsgErro, std::string_view infElement,
                           std::string_view SignatureNode,
                           std::string_view SelectionNamespaces) const override {
    return VerificarAssinaturaXml(ConteudoXML, MsgErro, infElement, SignatureNode, SelectionNamespaces);
  }
  bool Validar(std::string_view ConteudoXML, const std::string& ArqSchema,
               std::string& MsgErro) const override {
    return ValidarXmlSchema(ConteudoXML, ArqSchema, MsgErro);
  }
};

const TMotorXmlsec kMotor;

// Runs while the program starts (the library is linked whole, so this object is always there).
const bool kRegistrado = (RegistrarMotorXml(kMotor), true);

}  // namespace

}  // namespace quorel
