/*
 * Tests the text helpers. They cover emptiness and digit checks, trimming, padding counted in
 * UTF-8 characters, path helpers, search and replace, line-break swapping, accent folding, number
 * parsing and formatting with masks, and CPF check digits. Most tests run a table of cases through
 * one function and print the input when a case fails.
 */
#include "xml/Texto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace quorel {
namespace {

TEST(Texto, EmptinessAndDigits) {
  // TextoVazio tests only for zero length, and TextoPreenchido is its opposite.
  EXPECT_TRUE(TextoVazio(""));
  EXPECT_FALSE(TextoVazio(" "));  // blanks are content
  EXPECT_TRUE(TextoPreenchido(" "));
  // The literal is split so the "4" is not swallowed into the preceding \x hex escape. Only the
  // ASCII digits 1, 2, 3 and 4 survive.
  EXPECT_EQ(SoDigitos("a1-2.3b\xC3\xA7"
                      "4"),
            "1234");
  EXPECT_EQ(SoDigitos("abc"), "");
  EXPECT_TRUE(ApenasDigitos("0123"));
  // At least one character is required, so empty input is not "only digits".
  EXPECT_FALSE(ApenasDigitos(""));
  EXPECT_FALSE(ApenasDigitos("12a"));
  EXPECT_FALSE(ApenasDigitos(" 1"));
  // Tab, blanks, CR and LF go from both ends; the inner blank stays.
  EXPECT_EQ(Aparar("\t a b \r\n"), "a b");
  EXPECT_EQ(Aparar("  "), "");
  EXPECT_EQ(Maiusculas("cStat-\xC3\xA7"), "CSTAT-\xC3\xA7");  // ASCII only: ç stays as it is
}

// CompletarEsquerda pads on the left up to n characters, or keeps only the first n when the text
// is longer.
TEST(Texto, PaddingCountsCharactersNotBytes) {
  struct Caso {
    std::string s;
    int n;
    char c;
    std::string esperado;
  };
  // A width of zero or below gives an empty result rather than failing.
  const Caso casos[] = {
      {"7", 3, '0', "007"},
      {"abcdef", 3, '0', "abc"},
      {"abc", 3, '0', "abc"},
      {"a\xC3\xA7\xC3\xA3o", 6, 'x', "xxa\xC3\xA7\xC3\xA3o"},  // "ação" is 4 characters
      {"a\xC3\xA7\xC3\xA3o", 2, 'x', "a\xC3\xA7"},             // never cuts a character in half
      {"abc", 0, '0', ""},
      {"abc", -2, '0', ""},
  };
  for (const auto& c : casos) EXPECT_EQ(CompletarEsquerda(c.s, c.n, c.c), c.esperado) << c.s << " " << c.n;

  // On overflow the two differ. ZerosAEsquerda keeps the leftmost digits (12345 → "123"), while
  // NumeroComZeros keeps the rightmost (12345 → "345").
  EXPECT_EQ(ZerosAEsquerda(7, 3), "007");
  EXPECT_EQ(ZerosAEsquerda(12345, 3), "123");
  EXPECT_EQ(NumeroComZeros(7, 3), "007");
  EXPECT_EQ(NumeroComZeros(12345, 3), "345");
  EXPECT_EQ(NumeroComZeros(5, 0), "");
}

TEST(Texto, Paths) {
  // Trailing blanks are dropped before one slash is added, and an existing slash is not doubled.
  // Empty or blank input stays empty instead of becoming "/".
  EXPECT_EQ(ComBarraFinal("/tmp/Logs "), "/tmp/Logs/");
  EXPECT_EQ(ComBarraFinal("/tmp/Logs/"), "/tmp/Logs/");
  EXPECT_EQ(ComBarraFinal(""), "");
  EXPECT_EQ(ComBarraFinal("   "), "");

  const std::string pasta = PastaDoPrograma();
  ASSERT_FALSE(pasta.empty());
  EXPECT_EQ(pasta.back(), '/');
  // /proc/self/exe is the Linux link to the running executable. equivalent compares file identity,
  // so the trailing slash and any symlinks do not matter.
  EXPECT_TRUE(std::filesystem::equivalent(pasta, std::filesystem::canonical("/proc/self/exe").parent_path()));
}

TEST(Texto, SearchAndReplace) {
  // Every occurrence is removed. An empty pattern returns the input unchanged.
  EXPECT_EQ(RemoverTexto("a-b--c", "-"), "abc");
  EXPECT_EQ(RemoverTexto("aAa", "a"), "A");  // case-sensitive
  EXPECT_EQ(RemoverTexto("abc", ""), "abc");
  // Each of the three "a" becomes "aa", giving six.
  EXPECT_EQ(SubstituirTodos("aaa", "a", "aa"), "aaaaaa");  // no rescanning of the replacement

  // The text between the first start marker and the first end marker after it is returned, so the
  // second pair is never reached.
  EXPECT_EQ(TextoEntre("x[ab]y[cd]", "[", "]"), "ab");
  EXPECT_EQ(TextoEntre("x]ab[cd]", "[", "]"), "cd");  // the end is searched after the start
  // With no start marker, or no end after the start, the result is empty.
  EXPECT_EQ(TextoEntre("xab]", "[", "]"), "");
  EXPECT_EQ(TextoEntre("x[ab", "[", "]"), "");

  // The list is split at "|", and each non-empty item is tried as a case-sensitive prefix.
  EXPECT_TRUE(ComecaComItemDaLista("NfeStatus", "|Cte|Nfe|"));
  EXPECT_FALSE(ComecaComItemDaLista("nfeStatus", "|Cte|Nfe|"));
  EXPECT_FALSE(ComecaComItemDaLista("abc", "||"));  // empty items never match
  EXPECT_FALSE(ComecaComItemDaLista("abc", ""));

  // Positions are 1-based. In "banana" the "a" at 2 is found from 1, and the one at 4 from 3. A
  // start past the end, no match or an empty needle gives 0.
  EXPECT_EQ(PosicaoAPartirDe("a", "banana", 1), 2u);
  EXPECT_EQ(PosicaoAPartirDe("a", "banana", 3), 4u);
  EXPECT_EQ(PosicaoAPartirDe("a", "banana", 7), 0u);
  EXPECT_EQ(PosicaoAPartirDe("a", "banana", 100), 0u);
  EXPECT_EQ(PosicaoAPartirDe("x", "banana", 1), 0u);
  EXPECT_EQ(PosicaoAPartirDe("", "banana", 1), 0u);
}

// CRLF counts as one break, and a lone CR or LF counts as one too. Each break becomes the
// replacement, which may be empty.
TEST(Texto, LineBreaks) {
  struct Caso {
    std::string s, troca, esperado;
  };
  const Caso casos[] = {
      {"a\r\nb\nc\rd", ";", "a;b;c;d"}, {"a\r\nb\rc", "\n", "a\nb\nc"},
      {"a\r\nb\nc", "\r", "a\rb\rc"},   {"a\r\nb", "", "ab"},
      {" \r\n ", ";", " \r\n "},  // blank: unchanged
  };
  for (const auto& c : casos) EXPECT_EQ(TrocarQuebrasDeLinha(c.s, c.troca), c.esperado);
}

// Accented letters fold to ASCII. A character with no fold becomes a blank when Windows-1252 can
// hold it, and "?" when it cannot.
TEST(Texto, SemAcentosFoldsWindows1252Letters) {
  struct Caso {
    std::string s, esperado;
  };
  const Caso casos[] = {
      {"A\xC3\xA7\xC3\xA3o", "Acao"},                                                    // Ação
      {"\xC3\x80\xC3\x81\xC3\x82\xC3\x83\xC3\x84", "AAAAA"},                             // ÀÁÂÃÄ
      {"\xC3\xA9\xC3\xAA\xC3\xAD\xC3\xB3\xC3\xB5\xC3\xBA\xC3\xBC\xC3\xB1", "eeioouun"},  // éêíóõúüñ
      {"\xC3\x85", " "},                  // Å is not folded and not ASCII
      {"\xE2\x82\xAC", " "},              // € exists in Windows-1252 (0x80) but is not printable ASCII
      {"\xCE\xA9", "?"},                  // Ω has no Windows-1252 byte
      {"a\tb\nc\rd\be", "a b\nc\rd\be"},  // tab becomes a blank; LF, CR and backspace stay
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(SemAcentos(c.s), c.esperado) << c.s;
}

// Either '.' or ',' is the decimal mark, and surrounding blanks are allowed. Grouped thousands,
// inf, nan, hex, trailing junk and overflow such as 1e999 all give the default.
TEST(Texto, TextoParaRealAcceptsPointOrComma) {
  struct Caso {
    std::string s;
    double padrao, esperado;
  };
  const Caso casos[] = {
      {"3,10", 0, 3.1}, {"3.10", 0, 3.1}, {"abc", 0, 0},      {"", 2, 2},
      {"  ", 4, 4},     {" 42 ", 0, 42},  {"-1.5", 0, -1.5},  {"+2", 0, 2},
      {".5", 0, 0.5},   {"1e3", 0, 1000}, {"1.234,56", 7, 7}, {"inf", 7, 7},
      {"nan", 7, 7},    {"1e999", 5, 5},  {"0x10", 9, 9},     {"12abc", 9, 9},
  };
  // EXPECT_DOUBLE_EQ allows a few ULPs, so the value parsed from "3,10" matches the literal 3.1.
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(TextoParaReal(c.s, c.padrao), c.esperado) << c.s;
}

// Per the cases, '0' forces a digit and '#' is an optional one. '.' marks the decimal place and
// prints as sep, ',' asks for grouping that is then removed, and quoted or other text is copied.
// An empty mask gives the shortest form, with an E exponent.
TEST(Texto, RealParaTextoWithMasks) {
  struct Caso {
    std::string sep, mascara;
    double x;
    std::string esperado;
  };
  const Caso casos[] = {
      {".", "0.00", 3.1, "3.10"},
      {",", "0.00", 3.1, "3,10"},
      {".", "0.00", 4, "4.00"},
      {".", "0", 2.5, "3"},  // half away from zero
      {".", "0", -2.5, "-3"},
      {".", "0", 1234567, "1234567"},
      {".", ",0.00", 1234567.891, "1234567.89"},  // grouping is removed afterwards
      {",", ",0.00", 1234.5, "1234,50"},
      {".", "0.00", 0.125, "0.13"},
      {".", "0.00", 2.675, "2.68"},  // rounds the number as written, not its binary expansion
      {".", "0.00", 9.999, "10.00"},
      {".", "0.00", -0.001, "0.00"},  // no "-0.00"
      {".", "0.00", 0, "0.00"},
      {".", "#.##", 0.5, ".5"},
      {".", "0.0#", 1.2, "1.2"},
      {".", "0.0#", 1.234, "1.23"},
      {".", "000", 7, "007"},
      {".", "0.00", 1e20, "100000000000000000000.00"},
      {".", "0.000000", 1e-7, "0.000000"},
      {".", "R$ 0.00", 5, "R$ 5.00"},
      {".", "0.00 'kg'", 5, "5.00 kg"},
      {"", "0.00", 3.1, "310"},
      {".", "", 3.1, "3.1"},
      {".", "", 0.1 + 0.2, "0.3"},
      {".", "", 1e20, "1E20"},
      {".", "", 1.5e-7, "1.5E-7"},
      {",", "", -2.5, "-2,5"},
      {".", "0.00", std::nan(""), "NAN"},
      {".", "0.00", -HUGE_VAL, "-INF"},
  };
  // The 2.675 case needs decimal rounding: the nearest double lies just below 2.675, so rounding
  // the binary value would give "2.67". An empty sep joins the digits, so 3.1 becomes "310".
  for (const auto& c : casos)
    EXPECT_EQ(RealParaTexto(c.sep, c.mascara, c.x), c.esperado) << c.mascara << " " << c.x;
}

// MascaraDecimais gives "0", then "." and n zeros, with "," in front when grouping is asked. A
// count below one yields plain "0" even with grouping.
TEST(Texto, MascaraDecimais) {
  EXPECT_EQ(MascaraDecimais(0), "0");
  EXPECT_EQ(MascaraDecimais(-1, true), "0");
  EXPECT_EQ(MascaraDecimais(1), "0.0");
  EXPECT_EQ(MascaraDecimais(2), "0.00");
  EXPECT_EQ(MascaraDecimais(2, true), ",0.00");
  EXPECT_EQ(RealParaTexto(".", MascaraDecimais(4), 1.5), "1.5000");
}

// Exactly 11 bare digits are required, and both check digits must match. Changing the last digit
// or the tenth digit breaks the check.
TEST(Texto, CpfCheckDigits) {  // the CNPJ's: CNPJTest.cpp
  EXPECT_TRUE(ValidarCPF("52998224725"));
  EXPECT_TRUE(ValidarCPF("11144477735"));
  EXPECT_FALSE(ValidarCPF("52998224724"));
  EXPECT_FALSE(ValidarCPF("52998224715"));
  EXPECT_FALSE(ValidarCPF("11111111111"));  // repeated digits pass the arithmetic but are no CPF
  EXPECT_FALSE(ValidarCPF("5299822472"));
  EXPECT_FALSE(ValidarCPF("529.982.247-25"));
  EXPECT_FALSE(ValidarCPF(""));
}

}  // namespace
}  // namespace quorel
