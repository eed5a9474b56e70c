/*
 * Tests the XML text helpers: pulling an element's content by tag, turning entities into
 * characters and back, cleaning text for XML, and checking for a UTF-8 declaration and a signature
 * element. A malformed character reference must raise EConversao with the reference quoted in its
 * message.
 */
#include "xml/TextoXml.h"

#include <gtest/gtest.h>

#include "xml/Excecoes.h"

namespace quorel {
namespace {

// The tag matches in any case, and a namespace prefix on the element is accepted. comTags returns
// the element with its own tags. An element that is missing or unclosed, or whose closing tag
// comes before the opening one, gives empty.
TEST(TextoXml, ConteudoDoElemento) {
  const std::string ret =
      "<retConsStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cStat>107</cStat>"
      "<xMotivo>Servico em Operacao</xMotivo></retConsStatServ>";
  // The xmlns attribute on the opening tag is skipped, so the content of nfeResultMsg is exactly
  // ret.
  const std::string soap = "<soap:Envelope><soap:Body><nfeResultMsg xmlns=\"http://x\">" + ret +
                           "</nfeResultMsg></soap:Body></soap:Envelope>";
  struct Caso {
    std::string s, tag;
    bool comTags;
    std::string esperado;
  };
  const Caso casos[] = {
      {ret, "cstat", false, "107"},
      {ret, "xMotivo", false, "Servico em Operacao"},
      {soap, "nfeResultMsg", false, ret},
      {ret, "CSTAT", true, "<cStat>107</cStat>"},
      {ret, "retConsStatServ", true, ret},
      {"<ns2:X a=\"1\">abc</ns2:X>", "x", false, "abc"},
      {"<a><ns2:X>abc</ns2:X></a>", "X", true, "<ns2:X>abc</ns2:X>"},
      {"<cStat>107", "cStat", false, ""},  // no closing tag
      {"<cStat>107", "cStat", true, ""},
      {"<ns2:cStat>107", "cStat", false, ""},
      {"</cStat><cStat>107</cStat>", "cStat", false, ""},  // the first closing tag comes first
      {"<cStat>", "cStat", false, ""},
      {ret, "nada", false, ""},
      {"", "cStat", false, ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ConteudoDoElemento(c.s, c.tag, c.comTags), c.esperado) << c.s << " " << c.tag;
}

TEST(TextoXml, TratarEntidades) {
  // With true, entities become characters, and a decoded "&" that forms a new entity is decoded
  // again ("&amp;lt;" → "<").
  EXPECT_EQ(TratarEntidades("&amp;lt;", true), "<");
  EXPECT_EQ(TratarEntidades("a &gt; b &quot;c&quot; &#39;d&apos;", true), "a > b \"c\" 'd'");
  EXPECT_EQ(TratarEntidades("&aacute;&Ccedil;&otilde;&Uuml;", true), "\xC3\xA1\xC3\x87\xC3\xB5\xC3\x9C");
  EXPECT_EQ(TratarEntidades("&AMP;", true), "&AMP;");                           // case-sensitive
  EXPECT_EQ(TratarEntidades("a\xE7\xE3o", true, false), "a\xC3\xA7\xC3\xA3o");  // Latin-1 bytes still read
  // With false, <, >, &, double quotes and apostrophes (as &#39;) are escaped, and UTF-8 bytes are
  // left as they are.
  EXPECT_EQ(TratarEntidades("if a<b & c>'d' \"e\" \xC3\xA7", false),
            "if a&lt;b &amp; c&gt;&#39;d&#39; &quot;e&quot; \xC3\xA7");
  EXPECT_EQ(TratarEntidades("", false), "");
}

// Only the basic entities and hex references are decoded, and outer blanks are trimmed. A decoded
// "&", "#" or "x" can join the following text into a new reference, which is decoded in turn. For
// example, "&#x26;#x41;" becomes "&#x41;" and then "A".
TEST(TextoXml, DecodificarEntidades) {
  struct Caso {
    std::string b, esperado;
  };
  const Caso casos[] = {
      {"&amp;lt;x&gt;", "<x>"},
      {"Servi&#xE7;o", "Servi\xC3\xA7o"},
      {"&#x41;&#x42;&#x41;", "ABA"},
      {"&#x00E7;&#x20AC;", "\xC3\xA7\xE2\x82\xAC"},
      {"a&#x41", "aA"},      // at the end without ";"
      {"&#x26;#x41;", "A"},  // a decoded "&" that forms a new reference
      {"&&#x23;x41;", "A"},  // ... or a decoded "#" after an "&"
      {"&#&#x78;41;", "A"},  // ... or a decoded "x" after "&#"
      {"&#x26;&#x26;#x42;#x41;", "&B#x41;"},
      {"&&#&#x41;", "&&#A"},
      {"  x  ", "x"},
      {"&aacute;", "&aacute;"},  // only the basic entities here
      {"", ""},
  };
  // The input is printed on failure.
  for (const auto& c : casos) EXPECT_EQ(DecodificarEntidades(c.b), c.esperado) << c.b;
}

// A reply made of character references (what a hostile server sends to stall the reader) decodes
// whole; its speed is measured by bench_entidades.
TEST(TextoXml, DecodificarEntidadesDecodesALargeTextWhole) {
  // 100,000 references cycle through three kinds, each paired with its expected output. For i = 1,
  // "&amp;#x20AC;" decodes in two steps to the three UTF-8 bytes of U+20AC.
  std::string texto, esperado;
  for (int i = 0; i < 100000; ++i) {
    texto += i % 3 == 0 ? "&#x41;" : (i % 3 == 1 ? "&amp;#x20AC;" : "&#xE7;x");
    esperado += i % 3 == 0 ? "A" : (i % 3 == 1 ? "\xE2\x82\xAC" : "\xC3\xA7x");
  }
  EXPECT_EQ(DecodificarEntidades(texto), esperado);
}

TEST(TextoXml, DecodificarEntidadesRejectsMalformedReferences) {
  // Each input must be refused: non-hex digits, no digits, "&#x" at the end, a reference followed
  // by a blank, zero, a surrogate, a value past U+10FFFF, a value too long, and a sign.
  for (const std::string b : {"&#xZZ;", "&#x;", "x&#x", "&#x41 b", "&#x0;", "&#xD800;", "&#x110000;",
                              "&#x10000000041;", "&#x-1;"}) {
    try {
      DecodificarEntidades(b);
      // Reached only when DecodificarEntidades returned instead of throwing.
      ADD_FAILURE() << "accepted " << b;
    } catch (const EConversao& e) {
      // The message must quote the offending reference.
      EXPECT_NE(std::string(e.what()).find("&#x"), std::string::npos) << e.what();
    }
  }
}

TEST(TextoXml, LimparTextoXml) {
  // With the first flag on, runs of blanks collapse to one, as the third case shows alone. With
  // the last two flags on, the accents are also folded and the CRLF becomes ";". In every case the
  // outer blanks are trimmed and &, < and > are escaped.
  EXPECT_EQ(LimparTextoXml(true, " A\xC3\xA7\xC3\xA3o  &   <b>\r\nx ", true, true), "Acao &amp; &lt;b&gt;;x");
  EXPECT_EQ(LimparTextoXml(false, " A\xC3\xA7\xC3\xA3o  &\nx ", false, false),
            "A\xC3\xA7\xC3\xA3o  &amp;\nx");
  EXPECT_EQ(LimparTextoXml(true, "a     b", false, false), "a b");
  EXPECT_EQ(LimparTextoXml(true, "", true, true), "");
}

TEST(TextoXml, Declarations) {
  // The search is for encoding="utf-8" with double quotes, in any case, within the first 50
  // characters counted as UTF-8 characters.
  const std::string declarado = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA7</a>";
  EXPECT_TRUE(XmlDeclaraUTF8(declarado));
  EXPECT_TRUE(XmlDeclaraUTF8("<?xml version=\"1.0\" ENCODING=\"utf-8\"?>"));
  EXPECT_FALSE(XmlDeclaraUTF8("<?xml version='1.0' encoding='utf-8'?>"));
  EXPECT_FALSE(
      XmlDeclaraUTF8("<!-- " + std::string(45, '-') + " encoding=\"utf-8\" -->"));  // past 50 characters
  std::string cedilhas;
  for (int i = 0; i < 20; ++i) cedilhas += "\xC3\xA7";
  // "<!--" (4) plus 20 cedillas plus "-->" (3) plus the 17-character attribute makes 44
  // characters. The cedillas take two bytes each, giving 64 bytes.
  EXPECT_TRUE(XmlDeclaraUTF8("<!--" + cedilhas + "--> encoding=\"utf-8\""));  // 44 characters, 64 bytes

  // Text that already declares UTF-8 is returned unchanged; otherwise the declaration is put in
  // front.
  EXPECT_EQ(GarantirXmlUTF8(declarado), declarado);
  EXPECT_EQ(GarantirXmlUTF8("<a>\xC3\xA7</a>"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA7</a>");

  // Only an unprefixed Signature element counts, so "ds:Signature" does not.
  EXPECT_TRUE(XmlTemAssinatura("<NFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></NFe>"));
  EXPECT_FALSE(XmlTemAssinatura("<NFe><ds:Signature/></NFe>"));
  EXPECT_FALSE(XmlTemAssinatura("<NFe/>"));
}

}  // namespace
}  // namespace quorel
