#pragma once
// Enveloped XML signatures (XML-DSig: Canonical XML 1.0, RSA-SHA1, SHA-1 digest, the certificate in
// KeyInfo) made and checked with xmlsec over OpenSSL.
//
// The Signature element is found by an XPath expression (`signatureNode`, default ".//ds:Signature")
// whose prefixes are declared in `selectionNamespaces` as XML namespace declarations
// (default xmlns:ds="http://www.w3.org/2000/09/xmldsig#"). The referenced element is found by its
// "Id" attribute; when `infElement` is given, it must be an element of that name.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>
#include <string_view>

namespace quorel {

// Fills the first Signature template whose SignatureValue is still empty (as
// TDFeSSLClass::InserirElementoSignature writes it) and returns the signed document on one line.
// The key may be a software key or a token key reached through a PKCS#11 engine; it must belong
// to the certificate. Raises EZeltDFeException with the library's reasons on failure.
std::string AssinarXml(std::string_view conteudoXml, std::string_view infElement,
                       std::string_view signatureNode, std::string_view selectionNamespaces,
                       X509* certificado, EVP_PKEY* chave);

// Checks the first signature found: its references and signature value, with the key of the
// certificate it carries (the certificate's chain is not judged here). False with the reason in
// msgErro when the document is malformed, has no signature or the signature does not match.
bool VerificarAssinaturaXml(std::string_view conteudoXml, std::string& msgErro, std::string_view infElement,
                            std::string_view signatureNode, std::string_view selectionNamespaces);

}  // namespace quorel
