/*
 * Checks the byte helpers: UTF-8 validation, and the repair that reads invalid bytes as
 * Windows-1252. It also covers the 1252 round trip, hex coding, writing bytes to a file, and the
 * password scrambling with a repeating key. Each table-driven test runs every row through the
 * function and names the input when a check fails. GravarBytesTest gives each test its own
 * temporary folder.
 */
#include "tests/support/Arquivos.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Bytes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quorel {
namespace {

namespace fs = std::filesystem;

TEST(Bytes, Utf8ValidationAndRepair) {
  struct Caso {
    std::string b;
    bool valido;
    std::string reparado;
  };
  const Caso casos[] = {
      {"abc \xC3\xA7 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "abc \xC3\xA7 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"", true, ""},
      {"Servi\xE7o", false, "Servi\xC3\xA7o"},                  // Latin-1 ç
      {"\x80", false, "\xE2\x82\xAC"},                          // Windows-1252 €
      {"\x81", false, "\xC2\x81"},                              // undefined in 1252: kept as U+0081
      {"\xC0\xAF", false, "\xC3\x80\xC2\xAF"},                  // overlong "/"
      {"\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // surrogate
      {"\xE2\x82", false, "\xC3\xA2\xE2\x80\x9A"},              // truncated
      {"\xF4\x90\x80\x80", false, "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},  // above U+10FFFF
  };
  for (const auto& c : casos) {
    EXPECT_EQ(EhUTF8Valido(c.b), c.valido) << c.b;
    EXPECT_EQ(DeUTF8(c.b), c.reparado) << c.b;
    // Whatever the input, the repaired text must itself pass validation, so a repair never yields
    // bytes the validator rejects.
    EXPECT_TRUE(EhUTF8Valido(DeUTF8(c.b)));
  }
  EXPECT_EQ(ParaUTF8("\xC3\xA7"), "\xC3\xA7");
}

TEST(Bytes, Windows1252RoundTripsEveryByte) {
  std::string todos;
  // All 256 byte values, 0 to 255, in order; converting to UTF-8 and back must return each byte
  // unchanged.
  for (int i = 0; i < 256; ++i) todos += static_cast<char>(i);
  const std::string utf8 = CP1252ParaUTF8(todos);
  EXPECT_TRUE(EhUTF8Valido(utf8));
  EXPECT_EQ(UTF8ParaCP1252(utf8), todos);
  // A character with no 1252 byte comes back as a single '?'.
  EXPECT_EQ(UTF8ParaCP1252("\xE2\x82\xAC\xC3\xA7\xCE\xA9"), "\x80\xE7?");  // €ç and Ω, which has no byte
  std::string s;
  // 0xD800 is a surrogate code point, so what gets appended is the replacement character U+FFFD.
  AcrescentarUTF8(s, 0xD800);  // not a character
  EXPECT_EQ(s, "\xEF\xBF\xBD");
}

TEST(Bytes, Hex) {
  EXPECT_EQ(HexParaBytes(" 4142 "), "AB");
  EXPECT_EQ(HexParaBytes("0aFF"), std::string("\x0a\xff"));
  // Traced: "41" gives 'A', "zz" gives a blank, "42" gives 'B', and the lone trailing '4' is
  // dropped.
  EXPECT_EQ(HexParaBytes("41zz424"), "A B");  // a bad pair is a blank, an odd last digit is dropped
  EXPECT_EQ(HexParaBytes(""), "");
  EXPECT_EQ(BytesParaHex(std::string("\x0a\xff\x00", 3)), "0AFF00");
  EXPECT_EQ(HexParaBytes(BytesParaHex("quorel")), "quorel");
}

class GravarBytesTest : public ::testing::Test {
 protected:
  static std::string Ler(const fs::path& p) { return teste::LerArquivo(p); }
  teste::TPastaTemporaria FTemporaria;
  // Declared after FTemporaria because members initialise in declaration order, so the folder
  // exists before its path is taken.
  const fs::path pasta_ = FTemporaria.Caminho();
};

TEST_F(GravarBytesTest, CreatesReplacesAndAppends) {
  const std::string arq = (pasta_ / "a.xml").string();
  GravarBytes(arq, "abc");
  EXPECT_EQ(Ler(arq), "abc");
  // With both flags true the call appends rather than replaces and adds a CRLF, so the 3-byte
  // payload with its embedded zero lands after "abc": 8 bytes in all.
  GravarBytes(arq, std::string("d\0e", 3), true, true);
  EXPECT_EQ(Ler(arq), std::string("abcd\0e\r\n", 8));
  GravarBytes(arq, "x");
  EXPECT_EQ(Ler(arq), "x");
  const std::string novo = (pasta_ / "novo.xml").string();
  GravarBytes(novo, "", true);  // appending to a missing file creates it
  EXPECT_TRUE(fs::exists(novo));
  EXPECT_EQ(Ler(novo), "");
}

TEST_F(GravarBytesTest, FailuresCarryTheSystemMessage) {
  struct Caso {
    std::string arquivo;
    int erro;
  };
  // A parent folder that does not exist gives ENOENT; using the folder itself as the target gives
  // EISDIR.
  const Caso casos[] = {{(pasta_ / "falta" / "a.xml").string(), ENOENT}, {pasta_.string(), EISDIR}};
  for (const auto& c : casos) {
    try {
      GravarBytes(c.arquivo, "abc");
      ADD_FAILURE() << "wrote " << c.arquivo;
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), c.erro);
      const std::string msg = e.what();
      EXPECT_NE(msg.find(c.arquivo), std::string::npos) << msg;
      // The message must carry both the path and the standard text for that errno.
      EXPECT_NE(msg.find(std::generic_category().message(c.erro)), std::string::npos) << msg;
    }
  }
}

TEST(Bytes, EmbaralharSenha) {
  EXPECT_EQ(EmbaralharSenha("AB", "A"), std::string("A\x03"));  // a byte equal to its key byte stays
  // The key repeats over the password: the third byte 'c' is paired with the key's first byte 'x'
  // again.
  EXPECT_EQ(EmbaralharSenha("abc", "xy"), (std::string{'a' ^ 'x', 'b' ^ 'y', 'c' ^ 'x'}));
  for (const std::string senha : {"segredo123", "\xC3\xA7\xE2\x82\xAC!", "x", ""}) {
    const std::string chave = "k3y\xFF";
    const std::string embaralhada = EmbaralharSenha(senha, chave);
    // Only passwords longer than one byte are required to change; every password must be restored
    // by a second pass with the same key.
    if (senha.size() > 1) {
      EXPECT_NE(embaralhada, senha);
    }
    EXPECT_EQ(EmbaralharSenha(embaralhada, chave), senha);
  }
  EXPECT_EQ(EmbaralharSenha("abc", ""), "abc");
  // A zero byte becomes its key byte and stays so: the scheme cannot restore it.
  EXPECT_EQ(EmbaralharSenha(EmbaralharSenha(std::string(1, '\0'), "k"), "k"), "k");
}

}  // namespace
}  // namespace quorel
