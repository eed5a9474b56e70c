// The certificate back end's signing, schema-validation, signature-checking and hashing engines.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>

#include "security/HashOpenSSL.h"
#include "security/MotorXml.h"
#include "security/OpenSSLPtr.h"
#include "security/TDFeCapicom.h"
#include "xml/Excecoes.h"

namespace quorel {

namespace {

// The certificate's DER bytes as the Base64 text of an X509Certificate element.
std::string CertificadoBase64(X509* cert) {
  unsigned char* lido = nullptr;
  const int n = i2d_X509(cert, &lido);
  const UniqueBufferOpenSSL<unsigned char> der(lido);
  if (n <= 0) throw EZeltDFeException("Erro ao ler o Certificado Digital");
  std::string b64(4 * ((static_cast<std::size_t>(n) + 2) / 3) + 1, '\0');
  b64.resize(
      static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), der.get(), n)));
  return b64;
}

}  // namespace

const TMaterialTLS& TDFeCapicom::MaterialParaAssinar() {
  const TMaterialTLS* m = MaterialTLS();
  if (m == nullptr || !m->Certificado || !m->Chave) throw EZeltDFeException(kMsgCertificadoNaoEncontrado);
  return *m;
}

std::string TDFeCapicom::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                 const std::string& infElement, const std::string& SignatureNode,
                                 const std::string& SelectionNamespaces, const std::string& IdSignature) {
  const TMotorXml& motor = MotorXml();  // before the key: no password is asked for nothing
  const TMaterialTLS& material = MaterialParaAssinar();
  // NormalizarXMLAssinado drops every line break of the signed text; dropping them before signing
  // keeps the signature true to the text that is returned.
  std::string xml = ConteudoXML;
  std::erase(xml, '\n');
  std::erase(xml, '\r');
  xml = InserirElementoSignature(xml, true, docElement, IdSignature);
  const std::string assinado = motor.Assinar(xml, infElement, SignatureNode, SelectionNamespaces,
                                             material.Certificado.get(), material.Chave.get());
  return NormalizarXMLAssinado(assinado, CertificadoBase64(material.Certificado.get()));
}

bool TDFeCapicom::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                          std::string& MsgErro) {
  return MotorXml().Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeCapicom::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                      const std::string& infElement, const std::string& SignatureNode,
                                      const std::string& SelectionNamespaces) {
  return MotorXml().VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode, SelectionNamespaces);
}

std::string TDFeCapicom::CalcHash(std::string_view Dados, TSSLDgst Digest, bool Assinar) {
  return CalcularHash(Dados, Digest, Assinar ? MaterialParaAssinar().Chave.get() : nullptr);
}

}  // namespace quorel
