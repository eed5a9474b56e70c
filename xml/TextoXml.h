#pragma once
// Text operations applied to XML by the writer, the reader and the transport.

#include <string>
#include <string_view>

namespace quorel {

std::string ConteudoDoElemento(std::string_view s, std::string_view tag, bool comTags = false);
// b is read as UTF-8 (an invalid byte as its Windows-1252 character) in both directions; utf8 is
// kept for callers that still tell where the bytes came from.
std::string TratarEntidades(std::string_view b, bool decodificar, bool utf8 = true);
// Decodes the five basic entities, then every "&#x…;" reference as one code point (UTF-8);
// raises EConversao on a malformed reference. The result is trimmed.
std::string DecodificarEntidades(std::string_view b);
// Character data as an XML parser delivers it, for showing a server's text that was cut out of a
// reply by hand: the five predefined entities and the decimal and hexadecimal character references
// decoded, once ("&amp;lt;" gives "&lt;"); a malformed or unknown reference is left as written.
// Raises only std::bad_alloc.
std::string DecodificarReferencias(std::string_view b);
std::string LimparTextoXml(bool espacos, std::string_view b, bool acentos, bool quebras);
bool XmlDeclaraUTF8(std::string_view s);
std::string GarantirXmlUTF8(std::string_view s);
bool XmlTemAssinatura(std::string_view s);
// Whether a text received from a server is an XML document: after a byte-order mark and blanks it
// opens with an XML declaration, a comment or an element, and it is no HTML page.
bool PareceXml(std::string_view s);
// Local name (namespace prefix dropped) of the text's first element; empty when it has none.
std::string NomeDoPrimeiroElemento(std::string_view s);

}  // namespace quorel
