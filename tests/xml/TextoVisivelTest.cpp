// Server text shown on a terminal or a label: nothing raw, nothing lost, every row named.
#include <gtest/gtest.h>

#include <string>

#include "xml/Bytes.h"
#include "xml/TextoVisivel.h"

namespace quorel {
namespace {

TEST(TextoVisivel, ControlesFicamVisiveisEQuebrasViramEspaco) {
  struct Caso {
    const char* nome;
    std::string entrada, esperado;
  };
  const Caso casos[] = {
      {"Simples", "Servi\xC3\xA7o em Opera\xC3\xA7\xC3\xA3o", "Servi\xC3\xA7o em Opera\xC3\xA7\xC3\xA3o"},
      {"LimpaTela", "\x1b[2J\x1b[H", "\\x1B[2J\\x1B[H"},
      {"TituloDaJanela", "\x1b]0;forjado\x07ok", "\\x1B]0;forjado\\x07ok"},
      {"LinhaForjada", "falha\r\n  \xE2\x9C\x94 NFe  Servico em Operacao",
       "falha   \xE2\x9C\x94 NFe  Servico em Operacao"},
      {"QuebrasSoltas", "a\rb\nc\td", "a b c d"},
      {"Nulo", std::string("a\0b", 3), "a\\x00b"},
      {"Del", "a\x7f", "a\\x7F"},
      {"C1EmUTF8",
       "a\xC2\x9B"
       "31m",
       "a\\x9B31m"},
      {"CSIEmLatin1",
       "a\x9b"
       "31m",
       "a\xE2\x80\xBA"
       "31m"},  // Windows-1252 0x9B is a printable quote
      {"Latin1", "Servi\xE7o", "Servi\xC3\xA7o"},
      {"InversaoBidirecional",
       "abc\xE2\x80\xAE"
       "fdp.exe",
       "abc\\u{202E}fdp.exe"},
      {"IsolamentoBidirecional", "\xE2\x81\xA6x\xE2\x81\xA9", "\\u{2066}x\\u{2069}"},
      {"Vazio", "", ""},
  };
  for (const Caso& c : casos) {
    const std::string r = TextoVisivel(c.entrada);
    EXPECT_EQ(r, c.esperado) << c.nome;
    EXPECT_TRUE(EhUTF8Valido(r)) << c.nome;
    for (const char ch : r) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << c.nome;
  }
}

// Every byte value alone and after a lead byte: the result is valid UTF-8 with no control byte.
TEST(TextoVisivel, TodoByteSaiSeguro) {
  for (int b = 0; b < 256; ++b) {
    for (const std::string prefixo : {"", "\xC3", "\xE2\x80", "\xF0\x9F\x98"}) {
      const std::string r = TextoVisivel(prefixo + static_cast<char>(b));
      EXPECT_TRUE(EhUTF8Valido(r)) << b;
      for (const char ch : r) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << b;
    }
  }
}

}  // namespace
}  // namespace quorel
