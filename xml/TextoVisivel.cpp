/*
 * Rewrites outside text for display. TextoVisivel first converts it to valid UTF-8, then walks it
 * one character at a time: line breaks and tabs become spaces, control and bidirectional marks are
 * escaped by AcrescentarEscape, and everything else is copied unchanged.
 */
#include "xml/TextoVisivel.h"

#include "xml/Bytes.h"

namespace quorel {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AcrescentarEscape(std::string& r, char32_t c) {
  if (c <= 0xFF) {
    r += "\\x";
    r += kHex[(c >> 4) & 0xF];
    r += kHex[c & 0xF];
    return;
  }
  r += "\\u{";
  for (int deslocamento = 12; deslocamento >= 0; deslocamento -= 4) r += kHex[(c >> deslocamento) & 0xF];
  r += '}';
}

bool MarcaBidirecional(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The code point of the well-formed sequence of n bytes at s[i].
char32_t CodigoUTF8(std::string_view s, std::size_t i, std::size_t n) {
  const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
  switch (n) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

}  // namespace

std::string TextoVisivel(std::string_view entrada) {
  // Invalid bytes become their Windows-1252 characters here, so every later step sees well-formed
  // sequences.
  const std::string s = DeUTF8(entrada);
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenciaUTF8(s, i);
    if (n == 0) {  // cannot happen after DeUTF8; kept visible all the same
      AcrescentarEscape(r, static_cast<unsigned char>(s[i]));
      ++i;
      continue;
    }
    const char32_t c = CodigoUTF8(s, i, n);
    if (c == '\r' || c == '\n' || c == '\t') {
      // The LF of a CR LF pair is skipped so the pair yields one space, not two.
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      r += ' ';
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || MarcaBidirecional(c)) {
      AcrescentarEscape(r, c);
    } else {
      // The n bytes of the character are copied as they are.
      r.append(s, i, n);
    }
    i += n;
  }
  return r;
}

}  // namespace quorel
