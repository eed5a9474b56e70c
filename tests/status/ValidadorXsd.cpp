/*
 * Loads an XSD once in the constructor; Validar then parses each document from memory and checks
 * it against that schema. Both steps send libxml2's structured errors through Acumular into a
 * local string that becomes the exception text or the return value. Every libxml2 object is held
 * in a unique_ptr with a deleter struct, so each early return frees what was allocated.
 */
#include "tests/status/ValidadorXsd.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <stdexcept>

namespace quorel::teste {

namespace {

// libxml2's messages end with a line break already.
void Acumular(void* destino, xmlErrorPtr erro) {
  // A null error or message adds nothing. Otherwise the text added is "linha N: " followed by
  // libxml2's message.
  if (erro == nullptr || erro->message == nullptr) return;
  auto& texto = *static_cast<std::string*>(destino);
  texto += "linha " + std::to_string(erro->line) + ": " + erro->message;
}

struct LiberarParser {
  void operator()(xmlSchemaParserCtxt* c) const { xmlSchemaFreeParserCtxt(c); }
};
struct LiberarValidacao {
  void operator()(xmlSchemaValidCtxt* c) const { xmlSchemaFreeValidCtxt(c); }
};
struct LiberarDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct LiberarContexto {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

}  // namespace

void TValidadorXsd::Liberar::operator()(_xmlSchema* s) const {
  xmlSchemaFree(s);
}

TValidadorXsd::TValidadorXsd(const std::string& caminhoXsd) {
  std::string erros;
  std::unique_ptr<xmlSchemaParserCtxt, LiberarParser> parser(xmlSchemaNewParserCtxt(caminhoXsd.c_str()));
  if (!parser) throw std::runtime_error("schema " + caminhoXsd + ": sem memória");
  // The callback is set before parsing so that errors reported during xmlSchemaParse land in
  // erros.
  xmlSchemaSetParserStructuredErrors(parser.get(), Acumular, &erros);
  FSchema.reset(xmlSchemaParse(parser.get()));
  if (!FSchema) throw std::runtime_error("schema " + caminhoXsd + " não carregou: " + erros);
}

TValidadorXsd::~TValidadorXsd() = default;
TValidadorXsd::TValidadorXsd(TValidadorXsd&&) noexcept = default;
TValidadorXsd& TValidadorXsd::operator=(TValidadorXsd&&) noexcept = default;

std::string TValidadorXsd::Validar(std::string_view xml) const {
  std::string erros;
  std::unique_ptr<xmlParserCtxt, LiberarContexto> contexto(xmlNewParserCtxt());
  if (!contexto) return "sem memória";
  const std::unique_ptr<xmlDoc, LiberarDoc> doc(
      xmlCtxtReadMemory(contexto.get(), xml.data(), static_cast<int>(xml.size()), "documento.xml", "UTF-8",
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) {
    Acumular(&erros, xmlCtxtGetLastError(contexto.get()));
    return erros.empty() ? "documento mal formado" : erros;
  }
  // A new validation context is made for each call, so the const method shares only the loaded
  // schema.
  std::unique_ptr<xmlSchemaValidCtxt, LiberarValidacao> validacao(xmlSchemaNewValidCtxt(FSchema.get()));
  if (!validacao) return "sem memória";
  xmlSchemaSetValidStructuredErrors(validacao.get(), Acumular, &erros);
  const int r = xmlSchemaValidateDoc(validacao.get(), doc.get());
  // A nonzero result with no message collected still gives a non-empty return, so callers can
  // treat empty as valid.
  if (r != 0 && erros.empty()) erros = "inválido (código " + std::to_string(r) + ")";
  return erros;
}

}  // namespace quorel::teste
