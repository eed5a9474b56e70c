/*
 * Tests an in-memory INI table. Loading text replaces the whole table, and lookups of sections and
 * keys ignore case while listings keep the file's order and spelling. A missing section or key
 * falls back to the caller's default. Writing renders CRLF text that loads back to the same text.
 * Malformed or noisy input still loads, and the first of repeated keys stays.
 */
#include "xml/TMemIni.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quorel {
namespace {

using Chaves = std::vector<std::string>;
using namespace std::string_literals;

// The text mixes CRLF and LF line ends with a comment line and a blank line, so one load covers
// both separators. The padded key and value in the second section show that blanks are trimmed at
// both ends.
TEST(TMemIni, ReadsSectionsAndKeysIgnoringCaseInFileOrder) {
  TMemIni ini;
  ini.Carregar(
      "; ENDERECOS DA NFe\r\n"
      "[NFe_MA_P]\r\n"
      "Usar=NFe_SVAN_P\r\n"
      "NfeConsultaCadastro_2.00=https://a.example/x?wsdl=1\r\n"
      "\r\n"
      "[NFe_SVAN_P]\n"
      "  NfeStatusServico_3.10 = https://svan.example/status  \n"
      "NfeStatusServico_2.00=https://svan.example/status2\n"
      "Vazio=\n");

  // Names come back as first written and in file order, even though the lookups below use other
  // cases.
  EXPECT_EQ(ini.LerSecoes(), (Chaves{"NFe_MA_P", "NFe_SVAN_P"}));
  EXPECT_TRUE(ini.SecaoExiste("nfe_ma_p"));
  EXPECT_FALSE(ini.SecaoExiste("NFe_MA_H"));
  EXPECT_EQ(ini.LerString("NFE_MA_P", "usar"), "NFe_SVAN_P");
  EXPECT_EQ(ini.LerString("NFe_MA_P", "NfeConsultaCadastro_2.00"), "https://a.example/x?wsdl=1");
  EXPECT_EQ(ini.LerString("NFe_SVAN_P", "NFESTATUSSERVICO_3.10"), "https://svan.example/status");
  EXPECT_EQ(ini.LerChaves("nfe_svan_p"), (Chaves{"NfeStatusServico_3.10", "NfeStatusServico_2.00", "Vazio"}));
  EXPECT_TRUE(ini.ValorExiste("NFe_SVAN_P", "Vazio"));
  // A key that is present with an empty value answers empty, not the default; the default is used
  // only when the key is absent.
  EXPECT_EQ(ini.LerString("NFe_SVAN_P", "Vazio", "padrao"), "");
  EXPECT_EQ(ini.LerString("NFe_SVAN_P", "Falta", "padrao"), "padrao");
  EXPECT_EQ(ini.LerString("Falta", "Usar", "padrao"), "padrao");
  EXPECT_TRUE(ini.LerChaves("Falta").empty());
}

// The second Carregar must drop [A] entirely rather than merge with it.
TEST(TMemIni, LoadingReplacesTheWholeTable) {
  TMemIni ini;
  ini.Carregar("[A]\nx=1\n");
  ini.Carregar("[B]\ny=2\n");
  EXPECT_FALSE(ini.SecaoExiste("A"));
  EXPECT_EQ(ini.LerString("B", "y"), "2");
}

TEST(TMemIni, WritesAndRendersCrLfText) {
  TMemIni ini("/tmp/x.ini");
  EXPECT_EQ(ini.NomeArquivo(), "/tmp/x.ini");
  ini.EscreverString("S", "k", "1");
  ini.EscreverString("s", "K", "2");  // same key, other case: replaced in place
  ini.EscreverString("S", "j", "3");
  // The key keeps its first spelling and position ("k" before "j") while taking the later value 2.
  // Each section is followed by one blank CRLF line.
  EXPECT_EQ(ini.Texto(), "[S]\r\nk=2\r\nj=3\r\n\r\n");

  TMemIni copia;
  // Loading the rendered text and rendering it again must give the same bytes.
  copia.Carregar(ini.Texto());
  EXPECT_EQ(copia.Texto(), ini.Texto());
}

// Malformed input loads without failing: junk is dropped, the first of repeated keys stays.
TEST(TMemIni, MalformedTextLoadsAndKeepsWhatIsReadable) {
  // Each case loads its own text into a fresh table, so no case sees another's data.
  struct Caso {
    const char* nome;
    std::string texto;
    const char* secao;
    const char* chave;
    std::optional<std::string> esperado;  // value read back; nullopt when the key must be absent
  };
  const Caso casos[] = {
      {"no sections", "a=1\nb=2\n", "", "a", std::nullopt},
      {"keys before the first section", "a=1\n[S]\nb=2\n", "S", "a", std::nullopt},
      {"duplicate keys keep the first", "[S]\nk=1\nK=2\nk=3\n", "S", "k", "1"},
      {"repeated section adds to the first", "[S]\nk=1\n[T]\n[s]\nk=9\nj=2\n", "S", "j", "2"},
      {"repeated section keeps first key", "[S]\nk=1\n[s]\nk=9\n", "S", "k", "1"},
      {"lines without equals are ignored", "[S]\njunk line\nk=1\n", "S", "junk line", std::nullopt},
      {"line after junk still read", "[S]\njunk line\nk=1\n", "S", "k", "1"},
      {"empty key ignored", "[S]\n=1\n", "S", "", std::nullopt},
      {"unterminated section header is junk", "[S]\nk=1\n[T\nj=2\n", "S", "j", "2"},
      {"value keeps later equals", "[S]\nk=a=b\n", "S", "k", "a=b"},
      {"utf-8 byte order mark", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "1"},
      {"binary bytes", "[S]\n\x00\xFF\x01=\x7F\n\xC3\x28\nk=1\x00x\n"s, "S", "k", "1\x00x"s},
      {"binary bytes do not hide later lines", "[S]\n\x00\xFF\x01\x02\nk=1\n"s, "S", "k", "1"},
      {"no final line end", "[S]\nk=1", "S", "k", "1"},
      {"carriage returns only inside", "[S]\r\nk=1\r\r\n", "S", "k", "1"},
  };
  for (const auto& c : casos) {
    // Tags any failure inside this iteration with the case's name.
    SCOPED_TRACE(c.nome);
    TMemIni ini;
    ini.Carregar(c.texto);
    if (c.esperado) {
      // The "?" default makes a key that went missing show up as a mismatch.
      EXPECT_EQ(ini.LerString(c.secao, c.chave, "?"), *c.esperado);
    } else {
      EXPECT_FALSE(ini.ValorExiste(c.secao, c.chave));
    }
  }
}

// 10u << 20 is 10,485,760 bytes. Each round appends 4096 random bytes and then a fresh [Ruido]
// section with two k lines, until the text passes that size.
TEST(TMemIni, TenMegabytesOfNoiseLoadAndStillAnswer) {
  // A fixed seed gives the same noise on every run.
  std::mt19937 gerador(20240229);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string texto = "[Inicio]\r\nk=primeiro\r\n";
  texto.reserve(10u << 20);
  while (texto.size() < (10u << 20)) {
    // The random bytes may form stray headers, '=' signs or half lines. The CRLF that opens the
    // next append ends any unfinished line, so the [Ruido] header still starts a line of its own.
    for (int i = 0; i < 4096; ++i) texto += static_cast<char>(byte(gerador));
    texto += "\r\n[Ruido]\r\nk=repetido\r\nk=outro\r\n";
  }
  texto += "\r\n[Fim]\r\nUsar=Inicio\r\n";

  TMemIni ini;
  ini.Carregar(texto);
  // Noise under [Inicio] could hold another k, but the first of repeated keys stays, so the value
  // written first wins.
  EXPECT_EQ(ini.LerString("inicio", "K"), "primeiro");
  // The many [Ruido] sections merge into one, and its first k ("repetido") beats every later one.
  EXPECT_EQ(ini.LerString("Ruido", "k"), "repetido");
  EXPECT_EQ(ini.LerString("Fim", "Usar"), "Inicio");
}

}  // namespace
}  // namespace quorel
