#pragma once
// libxml2 and xmlsec inside the signing layer: the process-wide start of both libraries, owners of
// their handles, error collection and the one way untrusted XML text is parsed. Only .cpp files of
// this folder include it (the xmlsec headers need the pkg-config compile flags).

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <xmlsec/keys.h>
#include <xmlsec/xmldsig.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "security/DonoC.h"

namespace quorel {

// Starts libxml2 and xmlsec (OpenSSL crypto) once per process; safe to call from any thread.
void IniciarBibliotecasXml();

struct TLiberadorXmlChar {
  void operator()(xmlChar* p) const noexcept { xmlFree(p); }
};
using UniqueXmlChar = std::unique_ptr<xmlChar, TLiberadorXmlChar>;
using UniqueXmlDoc = UniqueC<xmlDoc, xmlFreeDoc>;
using UniqueXmlSchemaParserCtxt = UniqueC<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt>;
using UniqueXmlSchema = UniqueC<xmlSchema, xmlSchemaFree>;
using UniqueXmlSchemaValidCtxt = UniqueC<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt>;
using UniqueXmlXPathContext = UniqueC<xmlXPathContext, xmlXPathFreeContext>;
using UniqueXmlXPathObject = UniqueC<xmlXPathObject, xmlXPathFreeObject>;
using UniqueXmlSecKey = UniqueC<xmlSecKey, xmlSecKeyDestroy>;
using UniqueXmlSecDSigCtx = UniqueC<xmlSecDSigCtx, xmlSecDSigCtxDestroy>;

// Messages reported by libxml2, one per entry, "Linha N: ..." when the library knows the line.
class TErrosXml {
 public:
  void Adicionar(const xmlError& erro);
  void Adicionar(std::string mensagem);
  bool Vazio() const { return FLinhas.empty(); }
  // The messages, one per line.
  std::string Texto() const;
  // Structured-error callback of libxml2; ctx is a TErrosXml.
  static void Coletar(void* ctx, xmlErrorPtr erro);

 private:
  std::vector<std::string> FLinhas;
};

// While alive, libxml2 errors raised on this thread (the library keeps its error handler per
// thread) go to `erros` instead of stderr.
class TCapturaErrosXml {
 public:
  explicit TCapturaErrosXml(TErrosXml& erros);
  ~TCapturaErrosXml();
  TCapturaErrosXml(const TCapturaErrosXml&) = delete;
  TCapturaErrosXml& operator=(const TCapturaErrosXml&) = delete;

 private:
  void* FContextoAnterior;
  xmlStructuredErrorFunc FFuncaoAnterior;
};

// Parses XML text as UTF-8 without network access and without expanding entities (the text is
// untrusted). Returns null when the text is not well-formed; the reasons are in `erros`.
UniqueXmlDoc LerDocumentoXml(std::string_view conteudo, TErrosXml& erros);

// Serialises the document as UTF-8, with an XML declaration only when `comDeclaracao`.
std::string GravarDocumentoXml(xmlDoc* doc, bool comDeclaracao);

// True when the text starts with an XML declaration (after a byte-order mark or blanks).
bool TemDeclaracaoXml(std::string_view conteudo);

// xmlsec reports errors through one process-wide callback; this gives the messages reported on
// the calling thread since the last ErrosXmlSec() call, and forgets them.
std::string ErrosXmlSec();

}  // namespace quorel
