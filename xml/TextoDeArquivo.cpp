/*
 * Turns a file's bytes into UTF-8 text and splits or joins its lines. LerTextoDeArquivo reads the
 * file within kLimiteTexto and hands the bytes to DecodificarTexto, which strips a byte-order mark
 * and picks UTF16ParaUTF8 for UTF-16 or DeUTF8 for everything else.
 */
#include "xml/TextoDeArquivo.h"

#include "xml/ArquivoLimitado.h"
#include "xml/Bytes.h"

namespace quorel {

namespace {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string UTF16ParaUTF8(std::string_view b, bool bigEndian) {
  auto unidade = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(b[i]);
    const auto z = static_cast<unsigned char>(b[i + 1]);
    // Each unit is two bytes: 41 00 gives U+0041 little-endian and U+4100 big-endian.
    return static_cast<char16_t>(bigEndian ? (a << 8) | z : (z << 8) | a);
  };
  std::string s;
  s.reserve(b.size() / 2);
  // An odd final byte has no partner and is dropped.
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t c = unidade(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < b.size()) {
      const char16_t baixo = unidade(i + 2);
      if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
        // E.g. D83D then DE00: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and the low unit is
        // skipped.
        c = 0x10000 + ((c - 0xD800) << 10) + (baixo - 0xDC00);
        i += 2;
      } else {
        // The unit after the unpaired high surrogate is not consumed and is read again on the next
        // pass.
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AcrescentarUTF8(s, c);
  }
  return s;
}

}  // namespace

std::string LerTextoDeArquivo(const std::string& arquivo, std::string_view oQue) {
  return DecodificarTexto(LerArquivoLimitado(arquivo, kLimiteTexto, oQue));
}

std::string DecodificarTexto(std::string_view v) {
  if (v.starts_with("\xEF\xBB\xBF")) return DeUTF8(v.substr(3));
  if (v.starts_with("\xFF\xFE")) return UTF16ParaUTF8(v.substr(2), false);
  if (v.starts_with("\xFE\xFF")) return UTF16ParaUTF8(v.substr(2), true);
  return DeUTF8(v);
}

std::vector<std::string> DividirLinhas(std::string_view texto) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '\r' && texto[i] != '\n') continue;
    linhas.emplace_back(texto.substr(inicio, i - inicio));
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    inicio = i + 1;
  }
  // E.g. "a\r\nb\n" gives {"a", "b"}: only text after the last break adds a line.
  if (inicio < texto.size()) linhas.emplace_back(texto.substr(inicio));
  return linhas;
}

std::string JuntarLinhas(const std::vector<std::string>& linhas) {
  std::string texto;
  for (const std::string& linha : linhas) texto.append(linha).append("\r\n");
  return texto;
}

}  // namespace quorel
