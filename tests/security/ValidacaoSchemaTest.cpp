// Status requests against the official schemas carried in resources/Schemas, and the error list.
#include "assinatura/ValidacaoSchema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/Arquivos.h"
#include "tests/support/MaterialAssinatura.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;

// Joins the QUOREL_SOURCE_DIR macro with resources/Schemas/ and the given relative path, so every
// test finds the same schema files whatever its working directory.
std::string Schema(const std::string& relativo) {
  return std::string(QUOREL_SOURCE_DIR) + "/resources/Schemas/" + relativo;
}

// Each case pairs a schema with a minimal request it must accept; the CTe 3.00 root is spelled
// consStatServCte, the CTe 3.00 and MDFe requests carry no cUF, and the NFe 3.10 case shows that a
// leading XML declaration is accepted.
TEST(ValidacaoSchema, PedidosDeStatusDeCadaFamiliaSaoValidos) {
  struct Caso {
    const char* schema;
    const char* xml;
  } casos[] = {
      {"NFe/consStatServ_v4.00.xsd",
       R"(<consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>)"},
      {"NFe/consStatServ_v3.10.xsd",
       R"(<?xml version="1.0" encoding="UTF-8"?><consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="3.10"><tpAmb>1</tpAmb><cUF>43</cUF><xServ>STATUS</xServ></consStatServ>)"},
      {"CTe/consStatServCTe_v4.00.xsd",
       R"(<consStatServCTe xmlns="http://www.portalfiscal.inf.br/cte" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe>)"},
      {"CTe/consStatServCTe_v3.00.xsd",
       R"(<consStatServCte xmlns="http://www.portalfiscal.inf.br/cte" versao="3.00"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte>)"},
      {"MDFe/consStatServMDFe_v3.00.xsd",
       R"(<consStatServMDFe xmlns="http://www.portalfiscal.inf.br/mdfe" versao="3.00"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServMDFe>)"},
  };
  for (const Caso& c : casos) {
    // msg starts non-empty so the EXPECT_EQ below proves that a successful validation clears it
    // rather than leaving it untouched.
    std::string msg = "lixo";
    EXPECT_TRUE(ValidarXmlSchema(c.xml, Schema(c.schema), msg)) << c.schema << ": " << msg;
    EXPECT_EQ(msg, "");
  }
}

TEST(ValidacaoSchema, ErrosListadosComONumeroDaLinha) {
  const std::string xml =
      "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\n"
      "  <tpAmb>2</tpAmb>\n"
      "  <cUF>99</cUF>\n"
      "  <xServ>STATUS</xServ>\n"
      "  <extra/>\n"
      "</consStatServ>\n";
  std::string msg;
  EXPECT_FALSE(ValidarXmlSchema(xml, Schema("NFe/consStatServ_v4.00.xsd"), msg));
  // find is used instead of equality because each entry continues with the validator's own wording
  // after the element name.
  EXPECT_NE(msg.find("Linha 3: Element '{http://www.portalfiscal.inf.br/nfe}cUF'"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Linha 5: Element '{http://www.portalfiscal.inf.br/nfe}extra'"), std::string::npos)
      << msg;
}

TEST(ValidacaoSchema, XmlMalFormadoNaoEValido) {
  std::string msg;
  EXPECT_FALSE(ValidarXmlSchema("<consStatServ>\n<tpAmb>2</tpAmb>\n</consStat>",
                                Schema("NFe/consStatServ_v4.00.xsd"), msg));
  EXPECT_TRUE(msg.starts_with("Linha 3: ")) << msg;
}

// The schema file is cut short (unclosed xs:schema, unnamed xs:element), so loading it fails; that
// case throws EZeltDFeException instead of returning false.
TEST(ValidacaoSchema, SchemaIlegivelLevantaErro) {
  const teste::TPastaTemporaria temporaria;
  const fs::path pasta = temporaria.Caminho();
  teste::GravarArquivo(pasta / "ruim.xsd",
                       "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element/>");
  std::string msg;
  try {
    ValidarXmlSchema("<a/>", (pasta / "ruim.xsd").string(), msg);
    // Reached only if ValidarXmlSchema returned without throwing.
    ADD_FAILURE() << "sem erro";
  } catch (const EZeltDFeException& e) {
    // The message must start with the schema path, so the caller can tell which file failed to
    // load.
    EXPECT_TRUE(
        std::string(e.what()).starts_with("Erro ao carregar o Schema " + (pasta / "ruim.xsd").string()))
        << e.what();
  }
}

// Schemas installed beside the program may sit in a folder whose name has blanks and accents; their
// includes must still resolve.
TEST(ValidacaoSchema, PastaComEspacoEAcentoResolveOsIncludes) {
  const teste::TPastaTemporaria temporaria;
  const fs::path pasta = temporaria.Caminho() / "Meus Programas/Fiscal São";
  fs::create_directories(pasta);
  // Only the entry schema and the two files it draws in are copied; if any were missing, loading
  // would fail instead of validating.
  for (const char* f : {"consStatServ_v4.00.xsd", "leiauteConsStatServ_v4.00.xsd", "tiposBasico_v4.00.xsd"})
    fs::copy_file(Schema(std::string("NFe/") + f), pasta / f);
  std::string msg;
  EXPECT_TRUE(ValidarXmlSchema(
      R"(<consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>)",
      (pasta / "consStatServ_v4.00.xsd").string(), msg))
      << msg;
}

}  // namespace
}  // namespace quorel
