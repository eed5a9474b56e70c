#pragma once
// XML schema validation with libxml2, against a schema file given by path (its xs:include and
// xs:import are resolved beside it).

#include <string>
#include <string_view>

namespace quorel {

// True when the text is well-formed and valid. Otherwise false, with msgErro listing the errors one
// per line, each with its line number ("Linha 3: Element ..."). Raises EZeltDFeException when the
// schema itself cannot be read. The text is parsed without network access or entity expansion.
bool ValidarXmlSchema(std::string_view conteudoXml, const std::string& arqSchema, std::string& msgErro);

}  // namespace quorel
