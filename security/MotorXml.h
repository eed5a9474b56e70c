#pragma once
// The XML engines the certificate back end hands signing, signature checking and schema validation
// to. They live in the assinatura library (xmlsec1, libxslt, libxml2); a program that links it has
// them, and one that only asks for status (quorel-status) neither links nor loads those libraries.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>
#include <string_view>

namespace quorel {

class TMotorXml {
 public:
  virtual ~TMotorXml() = default;
  // Fills the first empty Signature template of the text (see assinatura/AssinaturaXml.h).
  virtual std::string Assinar(std::string_view ConteudoXML, std::string_view infElement,
                              std::string_view SignatureNode, std::string_view SelectionNamespaces,
                              X509* Certificado, EVP_PKEY* Chave) const = 0;
  virtual bool VerificarAssinatura(std::string_view ConteudoXML, std::string& MsgErro,
                                   std::string_view infElement, std::string_view SignatureNode,
                                   std::string_view SelectionNamespaces) const = 0;
  virtual bool Validar(std::string_view ConteudoXML, const std::string& ArqSchema,
                       std::string& MsgErro) const = 0;
};

// Installs the engine (the assinatura library does it as the program starts); the engine must live
// as long as the process. Never raises.
void RegistrarMotorXml(const TMotorXml& Motor) noexcept;

// The installed engine. Raises EZeltDFeException ("Assinatura e validação de XML não disponíveis
// neste programa") when the program was built without the assinatura library.
const TMotorXml& MotorXml();

}  // namespace quorel
