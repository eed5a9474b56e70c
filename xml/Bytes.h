#pragma once
// Encodings, byte files and password scrambling.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorel {

// Texts are UTF-8 already: ParaUTF8 returns the bytes unchanged, DeUTF8 repairs invalid UTF-8
// by reading each invalid byte as its Windows-1252 character.
std::string ParaUTF8(std::string_view s);
std::string DeUTF8(std::string_view b);
bool EhUTF8Valido(std::string_view b);
// Windows-1252 <-> UTF-8; a character outside Windows-1252 becomes '?'.
std::string UTF8ParaCP1252(std::string_view s);
std::string CP1252ParaUTF8(std::string_view b);

// Length of the well-formed UTF-8 sequence that starts at byte i of b; 0 when there is none
// (stray, overlong, surrogate or truncated bytes).
std::size_t SequenciaUTF8(std::string_view b, std::size_t i);
// Appends the UTF-8 encoding of the code point c (U+FFFD for a value that is not one).
void AcrescentarUTF8(std::string& s, char32_t c);

std::string HexParaBytes(std::string_view s);
std::string BytesParaHex(std::string_view b);
// Raises std::system_error (with the system's message) when the file cannot be written.
void GravarBytes(const std::string& arquivo, std::string_view b, bool acrescentar = false,
                 bool quebra = false);
std::string EmbaralharSenha(std::string_view b, std::string_view chave);

}  // namespace quorel
