/*
 * Tests TLeitor, which pulls fields, groups and attributes out of XML text by string search.
 * SetGrupo sets the text that rCampo, rAtributo and rCampoCNPJCPF search. SetArquivo or
 * CarregarArquivo set the whole document, and rExtrai copies a matching group from it into the
 * current group, so later rCampo calls read inside that group. The cases check case-insensitive
 * names, conversion per field type, occurrence and level selection, malformed and random input,
 * and loading encoded files.
 */
#include "xml/TLeitor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include "xml/Excecoes.h"

namespace quorel {
namespace {

using enum TdoxTipoCampo;

// Returns a reader whose current group is set directly, without going through rExtrai.
TLeitor ComGrupo(std::string grupo) {
  TLeitor l;
  l.SetGrupo(std::move(grupo));
  return l;
}

// Names are trimmed and matched ignoring case. tcStr decodes entities and trims; tcEsp only trims,
// returning the entities as written.
TEST(Leitor, CampoIgnoraCaixaDoNome) {
  TLeitor l = ComGrupo("<ret><cStat>107</cStat><xMotivo> Servi&#xE7;o &amp; Cia </xMotivo></ret>");
  EXPECT_EQ(l.rCampo(tcInt, " cstat ").ComoInteiro(), 107);
  EXPECT_EQ(l.rCampo(tcStr, "XMOTIVO").ComoTexto(), "Serviço & Cia");
  EXPECT_EQ(l.rCampo(tcEsp, "xMotivo").ComoTexto(), "Servi&#xE7;o &amp; Cia");
}

// Only the plain form <name>value</name> is matched. A prefixed name, an attribute, the short
// empty form, a missing close or reversed tags all read as absent, giving 0, empty text or an
// empty date.
TEST(Leitor, CampoSoNaFormaSimples) {
  for (const char* grupo : {"<ns:cStat>107</ns:cStat>", "<cStat a=\"1\">107</cStat>", "<cStat/>",
                            "<cStat>107", "</cStat><cStat>", ""}) {
    TLeitor l = ComGrupo(grupo);
    EXPECT_EQ(l.rCampo(tcInt, "cStat").ComoInteiro(), 0) << grupo;
    EXPECT_EQ(l.rCampo(tcStr, "cStat").ComoTexto(), "") << grupo;
    EXPECT_TRUE(l.rCampo(tcDatHor, "cStat").ComoDataHora().Vazia()) << grupo;
  }
}

// The third argument limits the search to text before the stop tag; when the stop tag is absent,
// the whole group is searched.
TEST(Leitor, TagDeParada) {
  TLeitor l = ComGrupo("<a><b>1</b><x>9</x></a>");
  EXPECT_EQ(l.rCampo(tcInt, "x", "b").ComoInteiro(), 0);  // x only after the stop tag: absent
  EXPECT_EQ(l.rCampo(tcInt, "b", "x").ComoInteiro(), 1);
  EXPECT_EQ(l.rCampo(tcInt, "x", "ausente").ComoInteiro(), 9);
}

// One conversion case: content placed inside <v>...</v> and the TVariante that rCampo must return
// for it.
struct CasoConversao {
  const char* nome;
  TdoxTipoCampo tipo;
  const char* conteudo;
  TVariante esperado;
};

void PrintTo(const CasoConversao& c, std::ostream* os) {
  *os << c.nome;
}

class ConversaoTest : public ::testing::TestWithParam<CasoConversao> {};

TEST_P(ConversaoTest, ConverteConteudo) {
  const auto& c = GetParam();
  TLeitor l = ComGrupo(std::string("<v>") + c.conteudo + "</v>");
  EXPECT_EQ(l.rCampo(c.tipo, "v"), c.esperado);
}

// Decimals accept a point or a comma. Integers drop the sign (-12 reads as 12) and give 0 on
// overflow or empty text. Time-only types land on TDataHora::De(1899, 12, 30), and a date-time
// with an offset keeps the clock time and ignores the offset.
INSTANTIATE_TEST_SUITE_P(
    Tipos, ConversaoTest,
    ::testing::Values(
        CasoConversao{"Int", tcInt, " 1234 ", std::int64_t{1234}},
        CasoConversao{"IntSemSinal", tcInt, "-12", std::int64_t{12}},
        CasoConversao{"IntEstouro", tcInt, "99999999999", std::int64_t{0}},
        CasoConversao{"IntVazio", tcInt, "", std::int64_t{0}}, CasoConversao{"De2Ponto", tcDe2, "3.10", 3.1},
        CasoConversao{"De2Virgula", tcDe2, "3,10", 3.1}, CasoConversao{"De4Lixo", tcDe4, "abc", 0.0},
        CasoConversao{"Dat", tcDat, "2024-02-15", TDataHora::De(2024, 2, 15)},
        CasoConversao{"DatHorComFuso", tcDatHor, "2022-12-14T10:55:59-03:00",
                      TDataHora::De(2022, 12, 14, 10, 55, 59)},
        CasoConversao{"DatHorSemFuso", tcDatHor, "2022-12-14T10:55:59",
                      TDataHora::De(2022, 12, 14, 10, 55, 59)},
        CasoConversao{"Hor", tcHor, "15:00:07", TDataHora::De(1899, 12, 30, 15, 0, 7)},
        CasoConversao{"DatCFe", tcDatCFe, "20240215", TDataHora::De(2024, 2, 15)},
        CasoConversao{"HorCFe", tcHorCFe, "150007", TDataHora::De(1899, 12, 30, 15, 0, 7)},
        CasoConversao{"DatVcto", tcDatVcto, "15/02/2024", TDataHora::De(2024, 2, 15)},
        CasoConversao{"DatHorCFe", tcDatHorCFe, "20240215150007", TDataHora::De(2024, 2, 15, 15, 0, 7)},
        CasoConversao{"DatVazia", tcDatHor, "", TDataHora()}),
    [](const auto& info) { return std::string(info.param.nome); });

// Each malformed date-time raises EConversao rather than returning an empty date. The list covers
// an out-of-range month, day or hour, letters, a date without time, a cut string, a leading sign
// and invalid bytes.
TEST(Leitor, DataInvalidaSobeErroDeConversao) {
  for (const char* conteudo :
       {"2024-13-01T00:00:00", "2024-02-30T00:00:00", "2024-02-15T24:00:00", "abcd-ef-ghTij:kl:mn",
        "2024-02-15", "2024", "-024-02-15T00:00:00", "\xff\xfe"}) {
    TLeitor l = ComGrupo(std::string("<d>") + conteudo + "</d>");
    EXPECT_THROW(l.rCampo(tcDatHor, "d"), EConversao) << conteudo;
  }
}

// rExtrai matches the trimmed name, keeps the opening tag with its attributes, stops at the
// closing tag and stores the result as Grupo for rAtributo. A name not present clears the group.
TEST(Leitor, ExtraiGrupoComAtributosENamespace) {
  const std::string reply =
      "<?xml version=\"1.0\"?><env><retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
      "versao=\"4.00\">"
      "<cStat>107</cStat></retConsStatServ>\r\n  </env>";
  TLeitor l;
  l.SetArquivo(reply);
  const std::string esperado =
      "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><cStat>107</cStat>"
      "</retConsStatServ>";
  EXPECT_EQ(l.rExtrai(1, " retConsStatServ "), esperado);
  EXPECT_EQ(l.Grupo(), esperado);
  EXPECT_EQ(l.rAtributo("versao"), "4.00");

  EXPECT_EQ(l.rExtrai(1, "retConsStatServCte"), "");
  EXPECT_EQ(l.Grupo(), "");
}

// The fourth argument picks the n-th occurrence, counting from 1, and asking past the last one
// gives empty text. Levels 0 and 10 throw std::out_of_range.
TEST(Leitor, ExtraiItemENiveis) {
  TLeitor l;
  l.SetArquivo("<lote><det n=\"1\"><v>a</v></det><det n=\"2\"><v>b</v><sub><w>7</w></sub></det></lote>");
  EXPECT_EQ(l.rExtrai(1, "det", "", 2), "<det n=\"2\"><v>b</v><sub><w>7</w></sub></det>");
  EXPECT_EQ(l.rExtrai(2, "sub"), "<sub><w>7</w></sub>");
  EXPECT_EQ(l.rCampo(tcInt, "w").ComoInteiro(), 7);
  EXPECT_EQ(l.rExtrai(1, "det", "", 3), "");
  EXPECT_EQ(l.rExtrai(1, "det", "", 1), "<det n=\"1\"><v>a</v></det>");
  EXPECT_EQ(l.rCampo(tcStr, "v").ComoTexto(), "a");
  EXPECT_THROW(l.rExtrai(0, "det"), std::out_of_range);
  EXPECT_THROW(l.rExtrai(10, "det"), std::out_of_range);
}

// With a different end name, the extract runs from the start tag through the end tag's close. The
// close search also accepts a tag that only begins with the name, so here the result ends at
// </ret: inside </ret:x>.
TEST(Leitor, ExtraiComFimDiferenteEFimComPrefixo) {
  TLeitor l;
  l.SetArquivo("<a><b>1</b><c>2</c></a>");
  EXPECT_EQ(l.rExtrai(1, "b", "c"), "<b>1</b><c>2</c>");
  l.SetArquivo("<ret:x><ret versao=\"1\"><y>5</y></ret:x>");
  EXPECT_EQ(l.rExtrai(1, "ret"), "<ret versao=\"1\"><y>5</y></ret:");
}

// Without a closing tag, nothing is returned and the current group is emptied.
TEST(Leitor, GrupoSemFechamentoNaoEhAchado) {
  TLeitor l;
  l.SetArquivo("<retConsStatServ versao=\"4.00\"><cStat>107</cStat>");
  EXPECT_EQ(l.rExtrai(1, "retConsStatServ"), "");
  EXPECT_EQ(l.Grupo(), "");
}

// Values may use double or single quotes, and blanks around = and inside the quotes are trimmed.
// The second argument names the tag to read from, entities are decoded, and an empty or cut value
// gives empty text.
TEST(Leitor, AtributoComAspasOuApostrofos) {
  for (const char* grupo : {"<r xmlns=\"urn:x\" versao=\"3.00\">", "<r versao='3.00' xmlns='urn:x'>",
                            "<r versao = ' 3.00' a=\"x\">"}) {
    TLeitor l = ComGrupo(grupo);
    EXPECT_EQ(l.rAtributo("versao"), "3.00") << grupo;
  }
  TLeitor l = ComGrupo("<a versao=\"1\"><b versao=\"2&amp;\"/><c versao=\"\"/></a>");
  EXPECT_EQ(l.rAtributo("versao", "b"), "2&");
  EXPECT_EQ(l.rAtributo("versao", "c versao"), "");
  EXPECT_EQ(l.rAtributo("ausente"), "");
  EXPECT_EQ(l.rAtributo(""), "");
  EXPECT_EQ(ComGrupo("<a versao=").rAtributo("versao"), "");
  EXPECT_EQ(ComGrupo("<a versao=\"1").rAtributo("versao"), "");
}

// CNPJ content is returned when it is not blank; otherwise CPF is read.
TEST(Leitor, CNPJOuCPF) {
  EXPECT_EQ(ComGrupo("<CNPJ>123</CNPJ><CPF>456</CPF>").rCampoCNPJCPF(), "123");
  EXPECT_EQ(ComGrupo("<emit><CNPJ>12ABC34501DE35</CNPJ></emit>").rCampoCNPJCPF(), "12ABC34501DE35");
  EXPECT_EQ(ComGrupo("<CNPJ> </CNPJ><CPF>456</CPF>").rCampoCNPJCPF(), "456");
  EXPECT_EQ(ComGrupo("<x></x><CPF>456</CPF>").rCampoCNPJCPF("x"), "");
}

// Returns the 1-based position where the last match starts, for example 4 for ana in banana, and 0
// when there is no match or either string is empty.
TEST(Leitor, PosLast) {
  EXPECT_EQ(TLeitor::PosLast("a", "banana"), 6);
  EXPECT_EQ(TLeitor::PosLast("ana", "banana"), 4);
  EXPECT_EQ(TLeitor::PosLast("x", "banana"), 0);
  EXPECT_EQ(TLeitor::PosLast("", "banana"), 0);
  EXPECT_EQ(TLeitor::PosLast("a", ""), 0);
}

// Random bytes, cut text and very long text never read past the end (checked under ASan) and give
// empty results.
TEST(Leitor, EntradaRuimNaoQuebra) {
  // The fixed seed makes the random bytes the same on every run.
  std::mt19937 gerador(20240215);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string binario(64 * 1024, '\0');
  for (char& c : binario) c = static_cast<char>(byte(gerador));
  // Megabytes of < before an unclosed tag stress the scan for a start tag.
  const std::string enorme = std::string(4 * 1024 * 1024, '<') + "<ret><cStat>1";

  for (const std::string& texto : {std::string(), binario, enorme, std::string("<"), std::string("</ret"),
                                   std::string("<ret>"), std::string("<ret></ret")}) {
    TLeitor l;
    l.SetArquivo(texto);
    EXPECT_EQ(l.rExtrai(1, "ret"), "");
    l.SetGrupo(texto);
    EXPECT_EQ(l.rCampo(tcInt, "cStat").ComoInteiro(), 0);
    EXPECT_EQ(l.rAtributo("versao", "ret"), "");
  }
}

// Writes raw bytes into a per-process temp folder so that CarregarArquivo reads them exactly.
class CarregarArquivoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = std::filesystem::path(::testing::TempDir()) / ("leitor-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta_);
  }
  void TearDown() override { std::filesystem::remove_all(pasta_); }
  std::string Gravar(const std::string& nome, const std::string& bytes) {
    const auto p = pasta_ / nome;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::filesystem::path pasta_;
};

// Loading turns each encoding shown here into UTF-8, drops a byte-order mark, makes LF or lone CR
// line ends CRLF and adds a final CRLF to non-empty text. An empty file stays empty.
TEST_F(CarregarArquivoTest, LinhasComCRLFECodificacoes) {
  struct Caso {
    const char* nome;
    std::string bytes;
    std::string texto;
  };
  const Caso casos[] = {
      {"utf8.xml", "<a>\n<b>Serviço</b>\r\n</a>", "<a>\r\n<b>Serviço</b>\r\n</a>\r\n"},
      {"bom.xml", "\xEF\xBB\xBF<a>ç</a>", "<a>ç</a>\r\n"},
      {"latin1.xml", "<a>Servi\xE7o</a>\r", "<a>Serviço</a>\r\n"},
      {"utf16.xml", std::string("\xFF\xFE<\0a\0>\0\xE7\0<\0/\0a\0>\0", 18), "<a>ç</a>\r\n"},
      {"utf16be.xml", std::string("\xFE\xFF\0<\0a\0>\xD8\x3D\xDE\x00\0<\0/\0a\0>", 20),
       "<a>\xF0\x9F\x98\x80</a>\r\n"},
      {"vazio.xml", "", ""},
  };
  for (const auto& c : casos) {
    TLeitor l;
    EXPECT_TRUE(l.CarregarArquivo(Gravar(c.nome, c.bytes)));
    EXPECT_EQ(l.Arquivo(), c.texto) << c.nome;
  }
}

// A missing file raises std::system_error.
TEST_F(CarregarArquivoTest, ArquivoAusenteSobeErro) {
  TLeitor l;
  EXPECT_THROW(l.CarregarArquivo((pasta_ / "nao-existe.xml").string()), std::system_error);
}

// Loading from a stream still converts the Latin-1 byte to UTF-8, but unlike loading from a file
// it keeps the LF as it is and adds no final CRLF.
TEST(Leitor, CarregarDeStream) {
  std::istringstream s("<a>\n<b>Servi\xE7o</b></a>");
  TLeitor l;
  EXPECT_TRUE(l.CarregarArquivo(s));
  EXPECT_EQ(l.Arquivo(), "<a>\n<b>Serviço</b></a>");
  EXPECT_EQ(l.rExtrai(1, "b"), "<b>Serviço</b>");
}

}  // namespace
}  // namespace quorel
