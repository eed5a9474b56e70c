#pragma once
// Reading a text file (settings, XML) as UTF-8 and splitting it into lines.

#include <string>
#include <string_view>
#include <vector>

namespace quorel {

// The file's text as UTF-8: a byte-order mark selects UTF-8 or UTF-16 (LE/BE); without one, the
// bytes are UTF-8 with any invalid byte read as its Windows-1252 character. Raises
// std::system_error when the file cannot be read, EArquivoRecusado (named as oQue) when it is not a
// regular file or is over kLimiteTexto (see ArquivoLimitado.h).
std::string LerTextoDeArquivo(const std::string& arquivo, std::string_view oQue = "Arquivo");
// The same decoding for bytes already in memory.
std::string DecodificarTexto(std::string_view bytes);

// The lines of a text split at CR LF, LF or CR (a final line break adds no empty line).
std::vector<std::string> DividirLinhas(std::string_view texto);
// The lines joined, each followed by CR LF.
std::string JuntarLinhas(const std::vector<std::string>& linhas);

}  // namespace quorel
