/*
 * Exercises TGerador, which builds XML and a parallel TXT layout from wGrupo and wCampo calls and
 * collects validation alerts. Each case is checked by comparing the written text and the alert
 * list against exact expected strings. A parameterized table sends one wCampo call per row through
 * a new generator whose alert format is reduced to the message, optionally adjusted by a per-row
 * options lambda. Standalone tests cover the default alert format, indentation by level,
 * validate-only mode, the open-group path used in alerts, the prefixed NFSe variants, the CNPJ/CPF
 * helpers, TXT layout records and saving to disk. Every test builds its own TGerador, so no state
 * carries from one case to the next.
 */
#include "xml/TGerador.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "xml/Excecoes.h"

namespace quorel {
namespace {

using enum TdoxTipoCampo;

// Alerts reduced to their message, so the cases below read as the rule they check.
TGerador GeradorDeMensagens() {
  TGerador g;
  // %MSG% is the placeholder the alert format fills with the bare message; AlertaNoFormatoPadrao
  // shows the full default text that normally surrounds it.
  g.Opcoes().SetFormatoAlerta("%MSG%");
  return g;
}

// One row of the wCampo table: the arguments passed straight through, the exact XML expected and
// the alerts expected, in order. In the rows, ocorrencias 0 marks the field optional, and an empty
// or zero value then writes nothing at all.
struct CasoCampo {
  const char* nome;
  TdoxTipoCampo tipo;
  std::int16_t min, max, ocorrencias;
  TVariante valor;
  std::string xml;
  std::vector<std::string> alertas;
  // Applied to the generator's options before the write; the empty default leaves them as
  // GeradorDeMensagens set them.
  std::function<void(TGeradorOpcoes&)> opcoes = {};
  // Passed as the parse flag; StrSemParse shows that false writes & without escaping it.
  bool parse = true;
  // Attribute text for the opening tag; StrComAtributo shows that surrounding blanks are trimmed
  // and one space is put between the tag name and the attribute.
  const char* atributo = "";
};

// Makes gtest print only the row's name in failure messages, instead of the struct's raw bytes.
void PrintTo(const CasoCampo& c, std::ostream* os) {
  *os << c.nome;
}

class CampoTest : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(CampoTest, EscreveEAlerta) {
  const CasoCampo& c = GetParam();
  TGerador g = GeradorDeMensagens();
  if (c.opcoes) c.opcoes(g.Opcoes());
  // ID01, x and desc are fixed, so with the %MSG% format only the message text reaches the alert
  // list, and every row's XML uses the tag x.
  g.wCampo(c.tipo, "ID01", "x", c.min, c.max, c.ocorrencias, c.valor, "desc", c.parse, c.atributo);
  EXPECT_EQ(g.ArquivoFormatoXML(), c.xml);
  EXPECT_EQ(g.ListaDeAlertas(), c.alertas);
}

// Shared moment used by every date and time row, so each format's expected text is read from the
// same components.
const TDataHora kData = TDataHora::De(2024, 2, 15, 15, 0, 7);
// Message prefix for over-maximum alerts; the rows append the offending value in brackets.
const char* const kMaior = "Tamanho maior que o máximo permitido";

// Values are still written when an alert is raised, except under SomenteValidar. The numeric rows
// show that the maximum is checked without the decimal separator: 12.50 passes max 4 while 12345
// alerts. Integers and decimals are zero-padded to the minimum length, for example 1.5 with min 8
// and three places becomes 00001.500. Text that does not convert to a number writes 0, and tcEsp
// accepts digits only, alerting on both invalid and empty content.
INSTANTIATE_TEST_SUITE_P(
    Tipos, CampoTest,
    ::testing::Values(
        CasoCampo{"StrExato", tcStr, 6, 6, 1, "STATUS", "<x>STATUS</x>", {}},
        CasoCampo{"StrAparado", tcStr, 1, 10, 1, "  ab c ", "<x>ab c</x>", {}},
        CasoCampo{"StrVazioObrigatorio", tcStr, 1, 5, 1, "", "<x/>", {"Nenhum valor informado"}},
        CasoCampo{"StrVazioFormaLonga",
                  tcStr,
                  1,
                  5,
                  1,
                  "   ",
                  "<x></x>",
                  {"Nenhum valor informado"},
                  [](TGeradorOpcoes& o) { o.SetTagVaziaNoFormatoResumido(false); }},
        CasoCampo{"StrVazioOpcional", tcStr, 1, 5, 0, "", "", {}},
        CasoCampo{"StrUmCaractereAbaixoDoMinimo", tcStr, 3, 10, 1, "A", "<x>A</x>", {}},
        CasoCampo{"StrDoisCaracteresAbaixoDoMinimo",
                  tcStr,
                  3,
                  10,
                  1,
                  "AB",
                  "<x>AB</x>",
                  {"Tamanho menor que o mínimo permitido [AB]"}},
        CasoCampo{
            "StrAcimaDoMaximo", tcStr, 1, 3, 1, "ABCD", "<x>ABCD</x>", {std::string(kMaior) + " [ABCD]"}},
        CasoCampo{"StrLimpo", tcStr, 1, 60, 1, "a & b  <c>", "<x>a &amp; b &lt;c&gt;</x>", {}},
        CasoCampo{"StrSemAcento", tcStr, 1, 60, 1, "Ação", "<x>Acao</x>", {}},
        CasoCampo{"StrComAcento",
                  tcStr,
                  1,
                  60,
                  1,
                  "Ação",
                  "<x>Ação</x>",
                  {},
                  [](TGeradorOpcoes& o) { o.SetRetirarAcentos(false); }},
        CasoCampo{"StrAcentosContamCaracteres",
                  tcStr,
                  4,
                  4,
                  1,
                  "Ação",
                  "<x>Ação</x>",
                  {},
                  [](TGeradorOpcoes& o) { o.SetRetirarAcentos(false); }},
        CasoCampo{"StrSemParse", tcStr, 1, 60, 1, "a & b", "<x>a & b</x>", {}, {}, false},
        CasoCampo{"StrComAtributo", tcStr, 1, 60, 1, "v", "<x a=\"1\">v</x>", {}, {}, true, " a=\"1\" "},
        CasoCampo{"VazioComAtributo", tcStr, 0, 60, 1, "", "<x a=\"1\"/>", {}, {}, true, "a=\"1\""},
        CasoCampo{"IntCompletaZeros", tcInt, 2, 2, 1, 5, "<x>05</x>", {}},
        CasoCampo{"IntZeroObrigatorio", tcInt, 2, 2, 1, 0, "<x>00</x>", {}},
        CasoCampo{"IntAcimaDoMaximo", tcInt, 2, 2, 1, 123, "<x>123</x>", {std::string(kMaior) + " [123]"}},
        CasoCampo{"IntZeroOpcional", tcInt, 2, 2, 0, 0, "", {}},
        CasoCampo{"IntDeTexto", tcInt, 1, 5, 1, " 42 ", "<x>42</x>", {}},
        CasoCampo{"IntNaoConverte", tcInt, 1, 5, 1, "abc", "<x>0</x>", {}},
        CasoCampo{"De2", tcDe2, 1, 15, 1, 12.5, "<x>12.50</x>", {}},
        CasoCampo{"De2Virgula",
                  tcDe2,
                  1,
                  15,
                  1,
                  12.5,
                  "<x>12,50</x>",
                  {},
                  [](TGeradorOpcoes& o) { o.SetDecimalChar(','); }},
        CasoCampo{"De2SuprimirInteiro",
                  tcDe2,
                  1,
                  15,
                  1,
                  12.0,
                  "<x>12</x>",
                  {},
                  [](TGeradorOpcoes& o) { o.SetSuprimirDecimais(true); }},
        CasoCampo{"De2SuprimirFracao",
                  tcDe2,
                  1,
                  15,
                  1,
                  12.25,
                  "<x>12.25</x>",
                  {},
                  [](TGeradorOpcoes& o) { o.SetSuprimirDecimais(true); }},
        CasoCampo{"De2MaximoContaSeparador", tcDe2, 1, 4, 1, 12.5, "<x>12.50</x>", {}},
        CasoCampo{"De2MaximoSemSeparador",
                  tcDe2,
                  1,
                  4,
                  1,
                  12345.0,
                  "<x>12345</x>",
                  {std::string(kMaior) + " [12345]"},
                  [](TGeradorOpcoes& o) { o.SetSuprimirDecimais(true); }},
        CasoCampo{"De2CasasDemais",
                  tcDe2,
                  1,
                  15,
                  1,
                  12.349,
                  "<x>12.35</x>",
                  {"Numero máximo de casas decimais permitidas 2"}},
        CasoCampo{"De10RuidoBinarioNaoAlerta", tcDe10, 1, 15, 1, 0.1 + 0.2, "<x>0.3000000000</x>", {}},
        CasoCampo{"De3CompletaZeros", tcDe3, 8, 15, 1, 1.5, "<x>00001.500</x>", {}},
        CasoCampo{"De4DeTexto", tcDe4, 1, 15, 1, "3,1", "<x>3.1000</x>", {}},
        CasoCampo{"De6NaoConverte", tcDe6, 1, 15, 1, "abc", "<x>0.000000</x>", {}},
        CasoCampo{"De2ZeroOpcional", tcDe2, 1, 15, 0, 0.0, "", {}},
        CasoCampo{"Dat", tcDat, 10, 10, 1, kData, "<x>2024-02-15</x>", {}},
        CasoCampo{"DatZeroOpcional", tcDat, 10, 10, 0, TDataHora(), "", {}},
        CasoCampo{"DatZeroObrigatorio", tcDat, 10, 10, 1, TDataHora(), "<x/>", {"Nenhum valor informado"}},
        CasoCampo{"DatDeTexto", tcDat, 10, 10, 1, "15/02/2024", "<x>2024-02-15</x>", {}},
        CasoCampo{"DatHorSemFuso", tcDatHor, 19, 19, 1, kData, "<x>2024-02-15T15:00:07</x>", {}},
        CasoCampo{"DatHorDataZeroComHora", tcDatHor, 19, 19, 0, TDataHora::De(1899, 12, 30, 10), "", {}},
        CasoCampo{"Hor", tcHor, 8, 8, 1, kData, "<x>15:00:07</x>", {}},
        CasoCampo{"HorZeroOpcional", tcHor, 8, 8, 0, TDataHora::De(2024, 2, 15), "", {}},
        CasoCampo{"DatCFe", tcDatCFe, 8, 8, 1, kData, "<x>20240215</x>", {}},
        CasoCampo{"HorCFe", tcHorCFe, 6, 6, 1, kData, "<x>150007</x>", {}},
        CasoCampo{"DatVcto", tcDatVcto, 10, 10, 1, kData, "<x>15/02/2024</x>", {}},
        CasoCampo{"DatHorCFeSemConteudo", tcDatHorCFe, 0, 14, 1, kData, "<x></x>", {}},
        CasoCampo{"EspDigitos", tcEsp, 14, 14, 1, " 12345678000195 ", "<x>12345678000195</x>", {}},
        CasoCampo{"EspInvalido", tcEsp, 1, 14, 1, "12a", "<x>12a</x>", {"Conteúdo inválido"}},
        CasoCampo{"EspVazio", tcEsp, 1, 14, 1, "", "<x/>", {"Conteúdo inválido", "Nenhum valor informado"}},
        CasoCampo{"SomenteValidar",
                  tcStr,
                  1,
                  3,
                  1,
                  "ABCD",
                  "",
                  {std::string(kMaior) + " [ABCD]"},
                  [](TGeradorOpcoes& o) { o.SetSomenteValidar(true); }}),
    [](const auto& info) { return std::string(info.param.nome); });

// Date and time text that cannot be converted raises EConversao instead of adding an alert.
// Unconvertible numeric text, by contrast, is written as 0.
TEST(Gerador, DataInvalidaSobeErroDeConversao) {
  TGerador g;
  EXPECT_THROW(g.wCampo(tcDat, "", "x", 10, 10, 1, "31/02/2024"), EConversao);
  EXPECT_THROW(g.wCampo(tcDatHor, "", "x", 19, 19, 1, "amanhã"), EConversao);
  EXPECT_THROW(g.wCampo(tcHor, "", "x", 8, 8, 1, "25:00"), EConversao);
}

// With no custom format, the alert carries the open-group path with its attributes, the trimmed
// ID, tag and description, the message, and a final period.
TEST(Gerador, AlertaNoFormatoPadrao) {
  TGerador g;
  g.wGrupo("raiz versao=\"1.00\"");
  g.wGrupo("grupo");
  g.wCampo(tcInt, " FP04 ", " cUF ", 2, 2, 1, 123, "  Código do UF  ");
  ASSERT_EQ(g.ListaDeAlertas().size(), 1u);
  EXPECT_EQ(g.ListaDeAlertas()[0],
            "TAG:<raiz versao=\"1.00\"><grupo> ID:FP04/cUF(Código do UF) - Tamanho maior que o máximo "
            "permitido [123].");
  g.wAlerta("ID", "TAG", "d", "   ");  // a blank alert is not recorded
  EXPECT_EQ(g.ListaDeAlertas().size(), 1u);
}

// Each open group indents its children by three spaces, and every line ends in CRLF. Closing tags
// return to the parent's column, and after the outermost close the level counter is back at 0.
TEST(Gerador, IdentacaoPorNivel) {
  TGerador g;
  g.Opcoes().SetIdentarXML(true);
  g.wGrupo("a");
  g.wGrupo("b");
  g.wCampo(tcStr, "", "c", 1, 5, 1, "x");
  // An empty required value still produces the short form <v/> on its own indented line.
  g.wCampo(tcStr, "", "v", 1, 5, 1, "");
  g.wGrupo("/b");
  g.wCampo(tcStr, "", "d", 1, 5, 1, "y");
  g.wGrupo("/a");
  EXPECT_EQ(g.ArquivoFormatoXML(),
            "<a>\r\n   <b>\r\n      <c>x</c>\r\n      <v/>\r\n   </b>\r\n   <d>y</d>\r\n</a>\r\n");
  EXPECT_EQ(g.Opcoes().NivelIdentacao(), 0);
}

// Validate-only mode still writes the group tags but suppresses field output; the field's alerts
// are recorded as usual.
TEST(Gerador, SomenteValidarEscreveApenasGrupos) {
  TGerador g = GeradorDeMensagens();
  g.Opcoes().SetSomenteValidar(true);
  g.wGrupo("a");
  g.wCampo(tcStr, "", "c", 1, 5, 1, "");
  g.wGrupo("/a");
  EXPECT_EQ(g.ArquivoFormatoXML(), "<a></a>");
  EXPECT_EQ(g.ListaDeAlertas(), std::vector<std::string>{"Nenhum valor informado"});
}

// TagNivel is the chain of open groups, each kept with its attributes. A closing tag drops
// everything from the matching open name onward, so closing det also removes prod and imposto,
// which were never closed themselves.
TEST(Gerador, CaminhoDeNiveis) {
  TGerador g;
  g.wGrupo("NFe");
  g.wGrupo("infNFe Id=\"NFe1\" versao=\"4.00\"");
  EXPECT_EQ(g.TagNivel(), "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\">");
  g.wGrupo("det nItem=\"1\"");
  g.wGrupo("prod");
  g.wGrupo("imposto");
  g.wGrupo("/det");  // drops everything opened inside the item
  EXPECT_EQ(g.TagNivel(), "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\">");
  g.wGrupo("/infNFe");  // closes the tag written with attributes
  EXPECT_EQ(g.TagNivel(), "<NFe>");

  // Names listed between pipes are still written but are not added to the path.
  g.SetIgnorarTagNivel("|ignorado|");
  g.wGrupo("ignoradoA");
  EXPECT_EQ(g.TagNivel(), "<NFe>");
  g.wGrupo("/NFe");
  EXPECT_EQ(g.TagNivel(), "");
}

// A group named in SetIgnorarTagIdentacao does not add a level. Signature is written at a's
// column, and c, inside it, at a single step of indentation.
TEST(Gerador, IgnorarTagIdentacaoBaixaUmNivel) {
  TGerador g;
  g.Opcoes().SetIdentarXML(true);
  g.SetIgnorarTagIdentacao("|Signature|");
  g.wGrupo("a");
  g.wGrupo("Signature");
  g.wCampo(tcStr, "", "c", 1, 5, 1, "x");
  EXPECT_EQ(g.ArquivoFormatoXML(), "<a>\r\n<Signature>\r\n   <c>x</c>\r\n");
}

// The NFSe variants put the prefix before the name in both opening and closing tags, keeping
// attributes after it. wTexto appends raw text with no escaping.
TEST(Gerador, PrefixoNasVariantesNFSe) {
  TGerador g;
  g.SetPrefixo("ns:");
  g.wGrupoNFSe("a x=\"1\"");
  g.wCampoNFSe(tcStr, "", "b", 1, 5, 1, "v");
  g.wGrupoNFSe("/a");
  g.wTexto("<!-- & -->");
  EXPECT_EQ(g.ArquivoFormatoXML(), "<ns:a x=\"1\"><ns:b>v</ns:b></ns:a><!-- & -->");
}

// An empty group name writes nothing.
TEST(Gerador, GrupoVazioNaoEscreveNada) {
  TGerador g;
  g.wGrupo("");
  EXPECT_EQ(g.ArquivoFormatoXML(), "");
}

// One wCampoCNPJCPF call: the raw value, whether the field is required, the zeros flag, and the
// expected element and alerts.
struct CasoCNPJCPF {
  const char* nome;
  const char* valor;
  bool obrigatorio, zeros;
  std::string xml;
  std::vector<std::string> alertas;
};

void PrintTo(const CasoCNPJCPF& c, std::ostream* os) {
  *os << c.nome;
}

class CNPJCPFTest : public ::testing::TestWithParam<CasoCNPJCPF> {};

// The chosen element shows how the value is classified. The rows send 7 or 11 digits to CPF and 12
// or 14 to CNPJ, and any letter makes it a CNPJ. When zeros is true, short values are left-padded,
// so 1444777 becomes 00001444777 and AB1234567 is padded to 14 characters.
TEST_P(CNPJCPFTest, EscolheOCampoPeloTamanho) {
  const auto& c = GetParam();
  TGerador g;
  // Alerts about one element use its own ID and tag, such as C02a/CPF. Alerts about the value as a
  // whole use the joined pair C02-C02a and CNPJ-CPF.
  g.Opcoes().SetFormatoAlerta("%ID%/%TAG%(%DESCRICAO%) %MSG%");
  g.wCampoCNPJCPF("C02", "C02a", c.valor, c.obrigatorio, c.zeros);
  EXPECT_EQ(g.ArquivoFormatoXML(), c.xml);
  EXPECT_EQ(g.ListaDeAlertas(), c.alertas);
}

// Punctuation and surrounding blanks are removed before the value is classified. Lowercase letters
// keep their case in the output but raise an invalid-content alert, while the uppercase
// alphanumeric row passes. An empty value writes <CNPJ/> when required and nothing when optional,
// with no alert in either case.
INSTANTIATE_TEST_SUITE_P(
    Valores, CNPJCPFTest,
    ::testing::Values(
        CasoCNPJCPF{"CPFComPontuacao", " 111.444.777-35 ", true, true, "<CPF>11144477735</CPF>", {}},
        CasoCNPJCPF{"CPFCompletado",
                    "1444777",
                    true,
                    true,
                    "<CPF>00001444777</CPF>",
                    {"C02a/CPF(CPF) Conteúdo inválido"}},
        CasoCNPJCPF{"CNPJ", "12.345.678/0001-95", true, true, "<CNPJ>12345678000195</CNPJ>", {}},
        CasoCNPJCPF{"CNPJDozeDigitos",
                    "123456789012",
                    true,
                    false,
                    "<CNPJ>123456789012</CNPJ>",
                    {"C02/CNPJ(CNPJ) Conteúdo inválido", "C02-C02a/CNPJ-CPF(CNPJ/CPF) Conteúdo inválido"}},
        CasoCNPJCPF{"CNPJDigitoErrado",
                    "12345678000196",
                    true,
                    true,
                    "<CNPJ>12345678000196</CNPJ>",
                    {"C02/CNPJ(CNPJ) Conteúdo inválido"}},
        CasoCNPJCPF{"CNPJAlfanumerico", "12.ABC.345/01DE-35", true, true, "<CNPJ>12ABC34501DE35</CNPJ>", {}},
        CasoCNPJCPF{"CNPJAlfanumericoMinusculo",
                    "12abc34501de35",
                    true,
                    true,
                    "<CNPJ>12abc34501de35</CNPJ>",
                    {"C02/CNPJ(CNPJ) Conteúdo inválido"}},
        CasoCNPJCPF{"AlfanumericoCurtoNuncaECPF",  // letters make it a CNPJ however short
                    "AB1234567",
                    true,
                    true,
                    "<CNPJ>00000AB1234567</CNPJ>",
                    {"C02/CNPJ(CNPJ) Conteúdo inválido"}},
        CasoCNPJCPF{"VazioObrigatorioSemZeros", "", true, false, "<CNPJ/>", {}},
        CasoCNPJCPF{"VazioOpcional", "", false, true, "", {}}),
    [](const auto& info) { return std::string(info.param.nome); });

// For a country code other than kCodigoPaisBrasil, the CNPJ element is written empty and raises no
// alert. For Brazil, a three-digit CPF raises both a length alert and a content alert, and of the
// two alphanumeric CNPJs only the second is rejected, with the CNPJ(MF) description.
TEST(Gerador, CNPJECPFPorPais) {
  TGerador g;
  g.Opcoes().SetFormatoAlerta("%TAG%(%DESCRICAO%) %MSG%");
  g.wCampoCNPJ("E02", "12.345.678/0001-95", TGerador::kCodigoPaisBrasil, true);
  g.wCampoCPF("E03", "111.444.777-35", TGerador::kCodigoPaisBrasil, true);
  g.wCampoCNPJ("E02", "999", 1600, true);  // foreign party: empty element
  g.wCampoCPF("E03", "123", TGerador::kCodigoPaisBrasil, true);
  g.wCampoCNPJ("E02", "12.ABC.345/01DE-35", TGerador::kCodigoPaisBrasil, true);
  g.wCampoCNPJ("E02", "12ABC34501DE53", TGerador::kCodigoPaisBrasil, true);
  EXPECT_EQ(g.ArquivoFormatoXML(),
            "<CNPJ>12345678000195</CNPJ><CPF>11144477735</CPF><CNPJ/><CPF>123</CPF>"
            "<CNPJ>12ABC34501DE35</CNPJ><CNPJ>12ABC34501DE53</CNPJ>");
  EXPECT_EQ(g.ListaDeAlertas(),
            (std::vector<std::string>{"CPF(CPF) Tamanho menor que o mínimo permitido [123]",
                                      "CPF(CPF) Conteúdo inválido", "CNPJ(CNPJ(MF)) Conteúdo inválido"}));
}

// Each layout line starts with a <key> that the second argument of wGrupo selects. A field value
// replaces the placeholder whose name matches the tag ignoring case, so campo1 fills CAMPO1¨ while
// Campo2¨ stays. gtAjustarRegistros then drops the record that received no value (B), blanks
// leftover placeholders, removes the keys and writes its argument in place of ^ID^.
TEST(Gerador, LayoutTXT) {
  TGerador g;
  g.LayoutArquivoTXT() = {"<A>REGA|CAMPO1¨|Campo2¨|^ID^", "<B>B01|X¨", "<C>C|Y¨"};
  g.wGrupo("infA versao=\"2.00\"", "A");
  g.wCampo(tcStr, "", "campo1", 1, 10, 1, "v1");
  g.wGrupo("infB", "B");
  g.wGrupo("infC", "C");
  // An optional field with a non-zero value still fills its placeholder.
  g.wCampo(tcInt, "", "Y", 1, 10, 0, 7);
  // IDNivel reports the key passed with the last wGrupo.
  EXPECT_EQ(g.IDNivel(), "C");
  EXPECT_EQ(g.ArquivoFormatoTXT(), "<A>REGA|v1|Campo2¨|^ID^\r\n<B>B01|X¨\r\n<C>C|7\r\n");
  g.gtAjustarRegistros("NFe35");
  EXPECT_EQ(g.ArquivoFormatoTXT(), "REGa|v1||NFe35\r\nC|7\r\n");
}

// Without a layout, neither the fields nor the adjustment produce any TXT text.
TEST(Gerador, LayoutTXTVazioNaoProduzTexto) {
  TGerador g;
  g.wGrupo("a", "A");
  g.wCampo(tcStr, "", "b", 1, 10, 1, "v");
  g.gtAjustarRegistros("x");
  EXPECT_EQ(g.ArquivoFormatoTXT(), "");
}

// Each test works in its own per-process folder under gtest's temp dir, which is removed
// afterwards. Ler reads in binary mode so line endings are compared exactly.
class SalvarArquivoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = std::filesystem::path(::testing::TempDir()) / ("gerador-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta_);
  }
  void TearDown() override { std::filesystem::remove_all(pasta_); }
  static std::string Ler(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path pasta_;
};

// SalvarArquivo writes the XML by default, or the TXT text with fgTXT, and adds a final CRLF in
// both cases. The file also shows accents removed by default (Acao).
TEST_F(SalvarArquivoTest, GravaXMLeTXTComQuebraFinal) {
  TGerador g;
  g.wGrupo("a");
  g.wCampo(tcStr, "", "b", 1, 10, 1, "Ação", "", true);
  g.wGrupo("/a");
  g.SetArquivoFormatoTXT("linha");
  EXPECT_TRUE(g.SalvarArquivo((pasta_ / "x.xml").string()));
  EXPECT_TRUE(g.SalvarArquivo((pasta_ / "x.txt").string(), TdoxFormatoGravacao::fgTXT));
  EXPECT_EQ(Ler(pasta_ / "x.xml"), "<a><b>Acao</b></a>\r\n");
  EXPECT_EQ(Ler(pasta_ / "x.txt"), "linha\r\n");
}

// A missing folder is not created; the failure raises std::system_error rather than returning
// false.
TEST_F(SalvarArquivoTest, ErroDeArquivoSobe) {
  TGerador g;
  EXPECT_THROW(g.SalvarArquivo((pasta_ / "nao-existe" / "x.xml").string()), std::system_error);
}

}  // namespace
}  // namespace quorel
