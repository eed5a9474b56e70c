/*
 * Builds the test signature documents by string concatenation. ModeloAssinatura writes a Signature
 * element with empty digest, value and certificate around the given Reference URI. DocumentoNFe
 * wraps content in infNFe with kIdNFe and, on request, appends a template that references that Id.
 */
#include "tests/support/DocumentoAssinatura.h"

namespace quorel::teste {

std::string ModeloAssinatura(std::string_view uri, bool ComX509, std::string_view id) {
  std::string s = R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#")";
  // The Id attribute is written only when id is non-empty, so the default gives a Signature with
  // no Id.
  if (!id.empty()) s.append(" Id=\"").append(id).append("\"");
  s += R"(><SignedInfo>)"
       R"(<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315" />)"
       R"(<SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1" />)"
       R"(<Reference URI=")";
  s.append(uri);
  s += R"("><Transforms>)"
       R"(<Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature" />)"
       R"(<Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315" /></Transforms>)"
       R"(<DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1" /><DigestValue></DigestValue>)"
       R"(</Reference></SignedInfo><SignatureValue></SignatureValue>)";
  // Without ComX509, KeyInfo is written empty rather than left out.
  s += ComX509 ? R"(<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo>)"
               : "<KeyInfo></KeyInfo>";
  return s + "</Signature>";
}

std::string DocumentoNFe(std::string_view conteudo, bool ComModelo) {
  std::string s = R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe Id=")";
  s.append(kIdNFe).append(R"(" versao="4.00">)").append(conteudo).append("</infNFe>");
  // The URI "#" + kIdNFe points at infNFe's own Id. The template goes after infNFe, inside NFe.
  if (ComModelo) s += ModeloAssinatura("#" + std::string(kIdNFe));
  return s + "</NFe>";
}

}  // namespace quorel::teste
