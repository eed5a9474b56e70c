#include "assinatura/ValidacaoSchema.h"

#include "assinatura/BibliotecasXml.h"
#include "xml/Excecoes.h"

namespace quorel {

bool ValidarXmlSchema(std::string_view conteudoXml, const std::string& arqSchema, std::string& msgErro) {
  msgErro.clear();
  IniciarBibliotecasXml();

  // The schema is parsed for each call: a parsed schema is cheap next to a web-service call, and the
  // file may have been replaced since the last one.
  TErrosXml errosSchema;
  UniqueXmlSchema schema;
  {
    TCapturaErrosXml captura(errosSchema);
    UniqueXmlSchemaParserCtxt parser(xmlSchemaNewParserCtxt(arqSchema.c_str()));
    if (!parser) throw std::bad_alloc();
    xmlSchemaSetParserStructuredErrors(parser.get(), TErrosXml::Coletar, &errosSchema);
    schema.reset(xmlSchemaParse(parser.get()));
  }
  if (!schema) {
    throw EZeltDFeException("Erro ao carregar o Schema " + arqSchema +
                            (errosSchema.Vazio() ? std::string() : ":\n" + errosSchema.Texto()));
  }

  TErrosXml erros;
  UniqueXmlDoc doc = LerDocumentoXml(conteudoXml, erros);
  if (!doc) {
    msgErro = erros.Texto();
    return false;
  }
  UniqueXmlSchemaValidCtxt validador(xmlSchemaNewValidCtxt(schema.get()));
  if (!validador) throw std::bad_alloc();
  xmlSchemaSetValidStructuredErrors(validador.get(), TErrosXml::Coletar, &erros);
  const int r = xmlSchemaValidateDoc(validador.get(), doc.get());
  if (r == 0) return true;
  msgErro = erros.Vazio() ? "Erro interno do validador de Schema (código " + std::to_string(r) + ")"
                          : erros.Texto();
  return false;
}

}  // namespace quorel
