#include "xml/TextoXml.h"

#include <optional>
#include <utility>

#include "xml/Bytes.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

constexpr std::string_view kPrefixoNS2 = "NS2:";

using TTroca = std::pair<std::string_view, std::string_view>;

// Order matters: "&amp;lt;" decodes all the way to "<".
constexpr TTroca kEntidadesBasicas[] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"},
};

constexpr TTroca kEntidadesAcentos[] = {
    {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},  {"&atilde;", "ã"},
    {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"},
    {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"},
    {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},
    {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},   {"&ccedil;", "ç"},
    {"&Ccedil;", "Ç"}, {"&apos;", "'"},
};

template <std::size_t N>
std::string Trocar(std::string s, const TTroca (&trocas)[N]) {
  for (const auto& [de, para] : trocas) s = SubstituirTodos(s, de, para);
  return s;
}

// Content between the ">" that ends the opening tag found by `abre` and the "<" before the first
// `fecha` in the text (both searched in the upper-cased copy u).
std::optional<std::string> SoConteudo(std::string_view s, std::string_view u, const std::string& abre,
                                      const std::string& fecha) {
  const std::size_t p = u.find(abre);
  if (p == std::string_view::npos) return std::nullopt;
  const std::size_t q = u.find('>', p);
  const std::size_t f = u.find(fecha);
  if (q == std::string_view::npos || f == std::string_view::npos) return std::nullopt;
  const std::size_t ini = q + 1;
  if (f == 0 || f - 1 < ini) return std::string();
  return std::string(s.substr(ini, f - 1 - ini));
}

// The whole element from `ini` through the ">" of its closing tag `fecha`.
std::optional<std::string> ComTags(std::string_view s, std::string_view u, std::size_t ini,
                                   const std::string& fecha) {
  const std::size_t f = u.find(fecha);
  if (f == std::string_view::npos) return std::nullopt;
  const std::size_t fim = std::min(f + fecha.size() + 1, s.size());
  if (fim <= ini) return std::string();
  return std::string(s.substr(ini, fim - ini));
}

char32_t CodigoDaReferencia(std::string_view ref, std::string_view hex) {
  char32_t c = 0;
  bool valido = !hex.empty() && hex.size() <= 6;
  for (char h : hex) {
    const bool digito = (h >= '0' && h <= '9'), minuscula = (h >= 'a' && h <= 'f'),
               maiuscula = (h >= 'A' && h <= 'F');
    if (!digito && !minuscula && !maiuscula) valido = false;
    if (!valido) break;
    c = c * 16 + static_cast<char32_t>(digito ? h - '0' : (minuscula ? h - 'a' : h - 'A') + 10);
  }
  if (!valido || c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    throw EConversao("Referência de caractere inválida: '" + std::string(CaracteresIniciais(ref, 20)) + "'");
  return c;
}

}  // namespace

std::string ConteudoDoElemento(std::string_view s, std::string_view tag, bool comTags) {
  const std::string u = Maiusculas(s), t = Maiusculas(tag);
  const std::string ns2 = std::string(kPrefixoNS2) + t;
  std::optional<std::string> r;
  if (!comTags) {
    r = SoConteudo(s, u, "<" + t, "/" + t);
    if (!r) r = SoConteudo(s, u, ns2, "/" + ns2);
  } else {
    if (const std::size_t p = u.find("<" + t); p != std::string::npos) r = ComTags(s, u, p, "/" + t);
    if (const std::size_t p = u.find(ns2); !r && p != std::string::npos)
      r = ComTags(s, u, p > 0 ? p - 1 : 0, "/" + ns2);
  }
  return r.value_or(std::string());
}

std::string TratarEntidades(std::string_view b, bool decodificar, bool /*utf8*/) {
  if (decodificar) return Trocar(Trocar(DeUTF8(b), kEntidadesBasicas), kEntidadesAcentos);
  std::string r;
  r.reserve(b.size());
  for (char c : DeUTF8(b)) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      case '\'':
        r += "&#39;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

std::string DecodificarEntidades(std::string_view b) {
  std::string r = Trocar(std::string(b), kEntidadesBasicas);
  // Each pass replaces a reference of at least four bytes by at most four bytes of the
  // character, so the text shrinks and the loop ends even when a decoded "&" forms a new reference.
  for (std::size_t p; (p = r.find("&#x")) != std::string::npos;) {
    const std::size_t q = r.find(';', p + 3);
    const std::string ref = q == std::string::npos ? r.substr(p) : r.substr(p, q - p + 1);
    const std::string_view hex =
        std::string_view(ref).substr(3, ref.size() - 3 - (q == std::string::npos ? 0 : 1));
    std::string caractere;
    AcrescentarUTF8(caractere, CodigoDaReferencia(ref, hex));
    r = SubstituirTodos(r, ref, caractere);
  }
  return Aparar(r);
}

std::string LimparTextoXml(bool espacos, std::string_view b, bool acentos, bool quebras) {
  std::string r = acentos ? SemAcentos(b) : std::string(b);
  r = TratarEntidades(r, false);
  if (espacos)
    while (r.find("  ") != std::string::npos) r = SubstituirTodos(r, "  ", " ");
  if (quebras) r = TrocarQuebrasDeLinha(r, ";");
  return Aparar(r);
}

bool XmlDeclaraUTF8(std::string_view s) {
  return Minusculas(CaracteresIniciais(s, 50)).find("encoding=\"utf-8\"") != std::string::npos;
}

std::string GarantirXmlUTF8(std::string_view s) {
  // Texts are UTF-8 already, so only the declaration may be missing.
  if (XmlDeclaraUTF8(s)) return std::string(s);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ParaUTF8(s);
}

bool XmlTemAssinatura(std::string_view s) {
  return Minusculas(s).find("<signature") != std::string::npos;
}

}  // namespace quorel
