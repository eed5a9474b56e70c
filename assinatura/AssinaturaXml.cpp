/*
 * Signs and checks XML digital signatures with xmlsec over libxml2. Both paths parse the text,
 * select ds:Signature elements with an XPath expression that sees the ds prefix plus any
 * caller-declared ones, and register as IDs the Id attributes the chosen signature's references
 * point to, refusing missing, repeated or misplaced ones. Signing fills the first Signature whose
 * SignatureValue is blank, with the private key and copies of the certificate for KeyInfo, then
 * writes the document out. Verifying checks only the first selected signature with the certificate
 * it carries and fixed transforms, telling a signature-value from a digest mismatch.
 */
#include "assinatura/AssinaturaXml.h"

#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/list.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmltree.h>

#include <utility>
#include <vector>

#include "assinatura/BibliotecasXml.h"
#include "assinatura/TChaveRSAExterna.h"
#include "security/OpenSSLPtr.h"
#include "xml/Excecoes.h"

namespace quorel {

namespace {

constexpr std::string_view kNoAssinaturaPadrao = ".//ds:Signature";
constexpr std::string_view kNameSpaceDs = "http://www.w3.org/2000/09/xmldsig#";

const xmlChar* X(const char* s) {
  return reinterpret_cast<const xmlChar*>(s);
}

std::string Texto(const xmlChar* s) {
  return s != nullptr ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Prefix/URI pairs of declarations such as xmlns:ds="http://www.w3.org/2000/09/xmldsig#".
std::vector<std::pair<std::string, std::string>> PrefixosDeclarados(std::string_view declaracoes) {
  std::vector<std::pair<std::string, std::string>> prefixos;
  constexpr std::string_view kXmlns = "xmlns:";
  // Each "xmlns:" occurrence yields one pair. A declaration lacking '=', an opening quote or a
  // closing quote of the same kind ends the scan, dropping it and every later one. For
  // xmlns:a='urn:x' xmlns:b ="urn:y" the pairs are ("a","urn:x") and ("b","urn:y"), with the space
  // before '=' trimmed from the prefix.
  for (std::size_t p = declaracoes.find(kXmlns); p != std::string_view::npos;
       p = declaracoes.find(kXmlns, p + 1)) {
    const std::size_t igual = declaracoes.find('=', p);
    if (igual == std::string_view::npos) break;
    const std::size_t aspas = declaracoes.find_first_of("\"'", igual);
    if (aspas == std::string_view::npos) break;
    const std::size_t fecha = declaracoes.find(declaracoes[aspas], aspas + 1);
    if (fecha == std::string_view::npos) break;
    std::string prefixo(declaracoes.substr(p + kXmlns.size(), igual - p - kXmlns.size()));
    while (!prefixo.empty() && prefixo.back() == ' ') prefixo.pop_back();
    prefixos.emplace_back(std::move(prefixo), std::string(declaracoes.substr(aspas + 1, fecha - aspas - 1)));
  }
  return prefixos;
}

// Signature elements selected by the XPath expression, in document order.
std::vector<xmlNode*> ElementosSignature(xmlDoc* doc, std::string_view signatureNode,
                                         std::string_view selectionNamespaces) {
  const std::string expressao(signatureNode.empty() ? kNoAssinaturaPadrao : signatureNode);
  UniqueXmlXPathContext ctx(xmlXPathNewContext(doc));
  if (!ctx) throw std::bad_alloc();
  // Evaluation starts at the document node, so the default ".//ds:Signature" finds Signature
  // elements at any depth.
  ctx->node = reinterpret_cast<xmlNode*>(doc);
  xmlXPathRegisterNs(ctx.get(), X("ds"), X(kNameSpaceDs.data()));
  for (const auto& [prefixo, uri] : PrefixosDeclarados(selectionNamespaces))
    xmlXPathRegisterNs(ctx.get(), X(prefixo.c_str()), X(uri.c_str()));

  TErrosXml erros;
  UniqueXmlXPathObject resultado;
  {
    // The capture covers only the evaluation. A null result means the expression was rejected, and
    // it turns into an exception naming the expression.
    TCapturaErrosXml captura(erros);
    resultado.reset(xmlXPathEvalExpression(X(expressao.c_str()), ctx.get()));
  }
  if (!resultado) throw EZeltDFeException("Expressão inválida para o nó de assinatura: " + expressao);

  std::vector<xmlNode*> nos;
  if (resultado->type == XPATH_NODESET && resultado->nodesetval != nullptr) {
    for (int i = 0; i < resultado->nodesetval->nodeNr; ++i) {
      xmlNode* no = resultado->nodesetval->nodeTab[i];
      // Selected nodes that are not ds:Signature elements are dropped silently, so an expression
      // matching other nodes yields an empty list, not an error.
      if (no->type == XML_ELEMENT_NODE && xmlSecCheckNodeName(no, xmlSecNodeSignature, xmlSecDSigNs))
        nos.push_back(no);
    }
  }
  return nos;
}

// A Signature counts as a template only when its SignatureValue exists and holds nothing but
// spaces, tabs or line breaks. An absent SignatureValue gives false; empty content gives true.
bool AssinaturaVazia(xmlNode* signature) {
  xmlNode* valor = xmlSecFindChild(signature, xmlSecNodeSignatureValue, xmlSecDSigNs);
  if (valor == nullptr) return false;
  UniqueXmlChar conteudo(xmlNodeGetContent(valor));
  for (const xmlChar* c = conteudo.get(); c != nullptr && *c != '\0'; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
  return true;
}

// Walks depth-first over the node and its following siblings, collecting every unqualified
// attribute named exactly "Id" whose value equals id. "ID" and "id" are not seen, and all matches
// are kept so duplicates can be counted.
void AcharAtributosId(xmlNode* no, std::string_view id, std::vector<xmlAttr*>& achados) {
  for (; no != nullptr; no = no->next) {
    if (no->type != XML_ELEMENT_NODE) continue;
    for (xmlAttr* a = no->properties; a != nullptr; a = a->next) {
      if (a->ns != nullptr || !xmlStrEqual(a->name, X("Id"))) continue;
      UniqueXmlChar valor(xmlNodeListGetString(no->doc, a->children, 1));
      if (valor && Texto(valor.get()) == id) achados.push_back(a);
    }
    AcharAtributosId(no->children, id, achados);
  }
}

// The Id attributes are not IDs for libxml2 without a schema: each one the signature references is
// registered, after checking that exactly one element carries it (a repeated Id would let a
// signature cover one element while a reader looks at another). Returns the reason of a failure.
std::string RegistrarIdsReferenciados(xmlDoc* doc, xmlNode* signature, std::string_view infElement) {
  xmlNode* signedInfo = xmlSecFindChild(signature, xmlSecNodeSignedInfo, xmlSecDSigNs);
  if (signedInfo == nullptr) return "Elemento SignedInfo não encontrado na assinatura";
  for (xmlNode* ref = signedInfo->children; ref != nullptr; ref = ref->next) {
    if (ref->type != XML_ELEMENT_NODE || !xmlSecCheckNodeName(ref, xmlSecNodeReference, xmlSecDSigNs))
      continue;
    UniqueXmlChar uriAttr(xmlGetProp(ref, xmlSecAttrURI));
    const std::string uri = Texto(uriAttr.get());
    // Only same-document fragment references are checked; an empty URI or one not starting with
    // '#' is skipped.
    if (uri.empty() || uri[0] != '#') continue;
    const std::string id = uri.substr(1);
    std::vector<xmlAttr*> achados;
    AcharAtributosId(xmlDocGetRootElement(doc), id, achados);
    // For URI "#NFe1", id is "NFe1". No carrier, two carriers, or a carrier not named infElement
    // (when one is given) each stop the check with that reason.
    if (achados.empty()) return "Elemento com Id=\"" + id + "\" não encontrado";
    if (achados.size() > 1) return "Id \"" + id + "\" repetido no documento";
    xmlNode* elemento = achados.front()->parent;
    if (!infElement.empty() && Texto(elemento->name) != infElement)
      return "O Id \"" + id + "\" referenciado pela assinatura não é do elemento " + std::string(infElement);
    // An Id already registered in the document is left as it is; otherwise the attribute found is
    // registered, and a failure to do so becomes the reason.
    if (xmlGetID(doc, X(id.c_str())) == nullptr &&
        xmlAddID(nullptr, doc, X(id.c_str()), achados.front()) == nullptr)
      return "Não foi possível registrar o Id \"" + id + "\"";
  }
  return {};
}

// A key holding the private key and the certificate to be written into KeyInfo.
UniqueXmlSecKey ChaveDeAssinatura(X509* certificado, EVP_PKEY* chave) {
  UniqueXmlSecKey key(xmlSecKeyCreate());
  if (!key) throw std::bad_alloc();
  // The caller keeps its own reference. An extra one is taken; referencia frees it if adopting
  // fails and is released once the key data owns it.
  if (EVP_PKEY_up_ref(chave) != 1) throw std::bad_alloc();
  UniqueEVP_PKEY referencia(chave);
  xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(referencia.get());
  if (valor == nullptr)
    throw EZeltDFeException("Chave do certificado não suportada para assinatura: " + ErrosXmlSec());
  referencia.release();  // the key data owns it now
  if (xmlSecKeySetValue(key.get(), valor) < 0) {
    // After a successful adopt the key data owns the EVP_PKEY, so destroying valor frees both when
    // it cannot be attached.
    xmlSecKeyDataDestroy(valor);
    throw EZeltDFeException("Erro ao preparar a chave de assinatura: " + ErrosXmlSec());
  }
  xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(key.get(), xmlSecOpenSSLKeyDataX509Id);
  if (x509 == nullptr)
    throw EZeltDFeException("Erro ao preparar o certificado da assinatura: " + ErrosXmlSec());
  // The certificate is adopted twice: once as the key's certificate and once into the certificate
  // list. Each adoption takes ownership, so each gets its own copy and the caller's certificate
  // stays untouched.
  for (auto adotar : {xmlSecOpenSSLKeyDataX509AdoptKeyCert, xmlSecOpenSSLKeyDataX509AdoptCert}) {
    UniqueX509 copia(X509_dup(certificado));
    if (!copia) throw std::bad_alloc();
    if (adotar(x509, copia.get()) < 0)
      throw EZeltDFeException("Erro ao preparar o certificado da assinatura: " + ErrosXmlSec());
    copia.release();  // adopted
  }
  return key;
}

// The public key of the certificate the signature carries (KeyInfo/X509Data/X509Certificate). The
// signature is checked with it; whether that certificate is trusted is a question for the
// certificate chain, not for this check. Taking the key directly also spares loading the system's
// trust store on every check. Null, with the reason in `erro`, when there is no usable certificate.
UniqueXmlSecKey ChaveDoCertificadoDaAssinatura(xmlNode* signature, std::string& erro) {
  xmlNode* no = xmlSecFindChild(signature, xmlSecNodeKeyInfo, xmlSecDSigNs);
  if (no != nullptr) no = xmlSecFindChild(no, xmlSecNodeX509Data, xmlSecDSigNs);
  if (no != nullptr) no = xmlSecFindChild(no, xmlSecNodeX509Certificate, xmlSecDSigNs);
  if (no == nullptr) {
    erro = "Certificado Digital não encontrado na assinatura (X509Certificate)";
    return nullptr;
  }
  UniqueXmlChar base64(xmlNodeGetContent(no));
  xmlSecSize tamanho = 0;
  // The text is decoded over its own buffer and tamanho receives the decoded byte count; a
  // zero-byte result also counts as unreadable.
  if (!base64 || xmlSecBase64DecodeInPlace(base64.get(), &tamanho) < 0 || tamanho == 0) {
    erro = "Certificado Digital da assinatura ilegível (X509Certificate)";
    return nullptr;
  }
  UniqueXmlSecKey key(xmlSecOpenSSLAppKeyLoadMemory(base64.get(), tamanho, xmlSecKeyDataFormatCertDer,
                                                    nullptr, nullptr, nullptr));
  if (!key) erro = "Certificado Digital da assinatura ilegível (X509Certificate): " + ErrosXmlSec();
  return key;
}

UniqueXmlSecDSigCtx ContextoDSig() {
  UniqueXmlSecDSigCtx ctx(xmlSecDSigCtxCreate(nullptr));
  if (!ctx) throw std::bad_alloc();
  // References may point only inside the document: nothing is ever fetched from elsewhere.
  ctx->enabledReferenceUris =
      static_cast<xmlSecTransformUriType>(xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument);
  return ctx;
}

}  // namespace

std::string AssinarXml(std::string_view conteudoXml, std::string_view infElement,
                       std::string_view signatureNode, std::string_view selectionNamespaces,
                       X509* certificado, EVP_PKEY* chave) {
  // Certificate and key are matched before any parsing, so a mismatched pair fails without
  // touching the document.
  if (certificado == nullptr || chave == nullptr)
    throw EZeltDFeException("Certificado Digital e chave privada são necessários para assinar");
  if (X509_check_private_key(certificado, chave) != 1)
    throw EZeltDFeException("A chave privada não corresponde ao Certificado Digital");

  TErrosXml erros;
  UniqueXmlDoc doc = LerDocumentoXml(conteudoXml, erros);
  if (!doc) throw EZeltDFeException("Erro ao carregar o XML a assinar:\n" + erros.Texto());

  xmlNode* signature = nullptr;
  // The first blank template in document order is filled; signatures already holding a value are
  // passed over.
  for (xmlNode* no : ElementosSignature(doc.get(), signatureNode, selectionNamespaces)) {
    if (AssinaturaVazia(no)) {
      signature = no;
      break;
    }
  }
  if (signature == nullptr)
    throw EZeltDFeException("Elemento de assinatura não encontrado: " +
                            std::string(signatureNode.empty() ? kNoAssinaturaPadrao : signatureNode));
  if (std::string erro = RegistrarIdsReferenciados(doc.get(), signature, infElement); !erro.empty())
    throw EZeltDFeException(erro);

  // Its result is dropped so that the error text read after a failed sign holds only that call's
  // errors.
  ErrosXmlSec();
  // A token key is handed to xmlsec through a view it accepts as private; the view must outlive
  // the signing context, which holds a reference to it.
  std::unique_ptr<TChaveRSAExterna> externa;
  if (TChaveRSAExterna::Precisa(chave)) externa = std::make_unique<TChaveRSAExterna>(chave);
  UniqueXmlSecDSigCtx ctx = ContextoDSig();
  // The released key passes to the context, which frees it with itself.
  ctx->signKey = ChaveDeAssinatura(certificado, externa ? externa->Chave() : chave).release();
  if (xmlSecDSigCtxSign(ctx.get(), signature) < 0) {
    std::string motivo = ErrosXmlSec();
    throw EZeltDFeException("Erro ao assinar o XML: " +
                            (motivo.empty() ? std::string("falha no xmlsec") : motivo));
  }
  return GravarDocumentoXml(doc.get(), TemDeclaracaoXml(conteudoXml));
}

bool VerificarAssinaturaXml(std::string_view conteudoXml, std::string& msgErro, std::string_view infElement,
                            std::string_view signatureNode, std::string_view selectionNamespaces) {
  // Cleared first, so a true result always leaves msgErro empty.
  msgErro.clear();
  TErrosXml erros;
  UniqueXmlDoc doc = LerDocumentoXml(conteudoXml, erros);
  if (!doc) {
    msgErro = "XML mal formado:\n" + erros.Texto();
    return false;
  }
  const std::vector<xmlNode*> assinaturas = ElementosSignature(doc.get(), signatureNode, selectionNamespaces);
  if (assinaturas.empty()) {
    msgErro = "Assinatura não encontrada no XML";
    return false;
  }
  // Only the first selected signature is verified; any others in the document are not checked
  // here.
  xmlNode* signature = assinaturas.front();
  msgErro = RegistrarIdsReferenciados(doc.get(), signature, infElement);
  if (!msgErro.empty()) return false;

  ErrosXmlSec();
  UniqueXmlSecDSigCtx ctx = ContextoDSig();
  ctx->signKey = ChaveDoCertificadoDaAssinatura(signature, msgErro).release();
  // A null key means ChaveDoCertificadoDaAssinatura has already written the reason into msgErro.
  if (ctx->signKey == nullptr) return false;
  // Only the algorithms of fiscal documents: no XSLT, XPath or other transform from the sender.
  for (xmlSecTransformId id :
       {xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId, xmlSecTransformExclC14NId,
        xmlSecTransformEnvelopedId, xmlSecTransformSha1Id, xmlSecTransformSha256Id}) {
    xmlSecDSigCtxEnableReferenceTransform(ctx.get(), id);
  }
  for (xmlSecTransformId id :
       {xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId, xmlSecTransformExclC14NId,
        xmlSecTransformRsaSha1Id, xmlSecTransformRsaSha256Id}) {
    xmlSecDSigCtxEnableSignatureTransform(ctx.get(), id);
  }

  // A negative result is a processing failure. A completed check of a bad signature does not land
  // here; it is read from ctx->status below.
  if (xmlSecDSigCtxVerify(ctx.get(), signature) < 0) {
    std::string motivo = ErrosXmlSec();
    msgErro = "Erro ao verificar a assinatura: " + (motivo.empty() ? std::string("falha no xmlsec") : motivo);
    return false;
  }
  if (ctx->status == xmlSecDSigStatusSucceeded) return true;

  // The default blames SignatureValue. If any reference's status is not succeeded, the message
  // switches to the digest mismatch at the first such reference.
  msgErro = "Assinatura inválida: o valor da assinatura (SignatureValue) não confere";
  const xmlSecSize n = xmlSecPtrListGetSize(&ctx->signedInfoReferences);
  for (xmlSecSize i = 0; i < n; ++i) {
    auto* ref = static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
    if (ref != nullptr && ref->status != xmlSecDSigStatusSucceeded) {
      msgErro = "Assinatura inválida: o resumo (DigestValue) não confere com o conteúdo assinado";
      break;
    }
  }
  return false;
}

}  // namespace quorel
