#include "xml/TextoXml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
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

// What the reference "&<nome>;" stands for: a predefined entity or a character reference to a
// character XML allows; empty when it is neither.
std::string TextoDaReferencia(std::string_view nome) {
  static constexpr TTroca kPredefinidas[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"},
  };
  for (const auto& [de, para] : kPredefinidas)
    if (nome == de) return std::string(para);
  if (nome.size() < 2 || nome[0] != '#') return {};
  const bool hex = nome[1] == 'x';
  const std::string_view digitos = nome.substr(hex ? 2 : 1);
  const char* const fim = digitos.data() + digitos.size();
  std::uint32_t c = 0;
  const auto [p, erro] = std::from_chars(digitos.data(), fim, c, hex ? 16 : 10);
  if (digitos.empty() || erro != std::errc() || p != fim || c == 0 || c > 0x10FFFF ||
      (c >= 0xD800 && c <= 0xDFFF))
    return {};
  std::string s;
  AcrescentarUTF8(s, static_cast<char32_t>(c));
  return s;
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
  // One pass, rewritten in place: a reference is never shorter than its character, so the decoded
  // bytes go back just before the read position and are read again, with an "&" or "&#" written
  // just before them, so that a decoded character that forms a new reference with its neighbours is
  // decoded too. Every byte is read a bounded number of times: linear in the size of the text.
  std::string r = Trocar(std::string(b), kEntidadesBasicas);
  constexpr std::string_view kInicio = "&#x";
  std::size_t escrita = 0, leitura = 0;
  while (leitura < r.size()) {
    if (std::string_view(r).substr(leitura, kInicio.size()) != kInicio) {
      r[escrita++] = r[leitura++];
      continue;
    }
    const std::size_t q = r.find(';', leitura + kInicio.size());
    const std::size_t fim = q == std::string::npos ? r.size() : q + 1;
    const std::string_view ref = std::string_view(r).substr(leitura, fim - leitura);
    const std::string_view hex =
        ref.substr(kInicio.size(), ref.size() - kInicio.size() - (q == std::string::npos ? 0 : 1));
    std::string caractere;
    AcrescentarUTF8(caractere, CodigoDaReferencia(ref, hex));
    leitura = fim - caractere.size();
    r.replace(leitura, caractere.size(), caractere);
    for (std::size_t volta = std::min<std::size_t>(escrita, 2); volta > 0; --volta) {
      if (std::string_view(r).substr(escrita - volta, volta) == kInicio.substr(0, volta)) {
        escrita -= volta;
        leitura -= volta;
        r.replace(leitura, volta, kInicio.substr(0, volta));
        break;
      }
    }
  }
  r.resize(escrita);
  return Aparar(r);
}

std::string DecodificarReferencias(std::string_view b) {
  // "&#x10FFFF;" is the longest reference worth reading (a few leading zeros allowed): the ";" is looked
  // for that far only, so a text of many "&" is still read in one pass.
  constexpr std::size_t kMaiorNome = 12;
  std::string r;
  r.reserve(b.size());
  std::size_t i = 0;
  while (i < b.size()) {
    const std::string_view nome = b[i] == '&' ? b.substr(i + 1, kMaiorNome + 1) : std::string_view();
    const std::size_t fim = nome.find(';');
    const std::string t =
        fim == std::string_view::npos ? std::string() : TextoDaReferencia(nome.substr(0, fim));
    if (t.empty()) {
      r += b[i++];
    } else {
      r += t;
      i += fim + 2;
    }
  }
  return r;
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

bool PareceXml(std::string_view s) {
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  const std::size_t ini = s.find_first_not_of(" \t\r\n");
  if (ini == std::string_view::npos || s[ini] != '<' || ini + 1 >= s.size()) return false;
  const std::string inicio = Minusculas(s.substr(ini, 64));
  if (inicio.starts_with("<!doctype html") || inicio.starts_with("<html")) return false;
  const unsigned char c = static_cast<unsigned char>(s[ini + 1]);
  const unsigned char letra = c | 0x20;
  return c == '?' || c == '!' || c == '_' || c >= 0x80 || (letra >= 'a' && letra <= 'z');
}

std::string NomeDoPrimeiroElemento(std::string_view s) {
  for (std::size_t p = s.find('<'); p != std::string_view::npos && p + 1 < s.size(); p = s.find('<', p + 1)) {
    if (s[p + 1] == '?' || s[p + 1] == '!' || s[p + 1] == '/') continue;
    const std::size_t fim = s.find_first_of(" \t\r\n/>", p + 1);
    std::string_view nome = s.substr(p + 1, (fim == std::string_view::npos ? s.size() : fim) - p - 1);
    if (const std::size_t dp = nome.find(':'); dp != std::string_view::npos) nome.remove_prefix(dp + 1);
    return std::string(nome);
  }
  return {};
}

}  // namespace quorel
