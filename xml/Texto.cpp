/*
 * Byte-level text helpers for the document code: UTF-8 aware counting and cutting, ASCII trimming
 * and case changes, padding, search and replace, accent folding, number formatting with a small
 * mask language, and the CPF check-digit test. Character counts step through SequenciaUTF8 one
 * sequence at a time with a minimum step of one byte, so any input ends the loop. Number output
 * works on decimal digit strings: DigitosDecimais takes the shortest text of the value, Arredondar
 * rounds it, FormatarComMascara shapes it by the parsed mask, and RealParaTexto sets the
 * separators. Parsing and formatting use std::from_chars and std::to_chars, so the locale never
 * changes them.
 */
#include "xml/Texto.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "xml/Bytes.h"

namespace quorel {

namespace {

bool EhDigito(char c) {
  return c >= '0' && c <= '9';
}
bool EhBrancoOuControle(char c) {
  // Every byte from 0 to 32 counts as blank, so tabs, CR, LF and other control bytes are trimmed;
  // bytes 0x80 and above are kept.
  return static_cast<unsigned char>(c) <= ' ';
}

// Windows-1252 byte folded to its unaccented ASCII letter; 0 when it is not an accented letter.
char LetraSemAcento(unsigned char c) {
  struct Faixa {
    unsigned char de, ate;
    char letra;
  };
  static constexpr Faixa kFaixas[] = {
      {192, 196, 'A'}, {224, 228, 'a'}, {199, 199, 'C'}, {231, 231, 'c'}, {200, 203, 'E'},
      {232, 235, 'e'}, {204, 207, 'I'}, {236, 239, 'i'}, {209, 209, 'N'}, {241, 241, 'n'},
      {210, 214, 'O'}, {242, 246, 'o'}, {217, 220, 'U'}, {249, 252, 'u'},
  };
  for (const auto& f : kFaixas)
    if (c >= f.de && c <= f.ate) return f.letra;
  return 0;
}

}  // namespace

std::size_t ContarCaracteres(std::string_view s) {
  std::size_t n = 0;
  // A 0 from SequenciaUTF8 still advances one byte, so each byte it does not accept counts as one
  // character.
  for (std::size_t i = 0; i < s.size(); ++n) i += std::max<std::size_t>(1, SequenciaUTF8(s, i));
  return n;
}

std::string_view CaracteresIniciais(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (; n > 0 && i < s.size(); --n) i += std::max<std::size_t>(1, SequenciaUTF8(s, i));
  return s.substr(0, i);
}

std::string_view CortarEmBytes(std::string_view s, std::size_t bytes) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = std::max<std::size_t>(1, SequenciaUTF8(s, i));
    // A sequence that would end past the limit is dropped whole, so the cut never splits a
    // multi-byte character.
    if (i + n > bytes) break;
    i += n;
  }
  return s.substr(0, i);
}

bool TextoVazio(std::string_view s) {
  return s.empty();
}
bool TextoPreenchido(std::string_view s) {
  return !s.empty();
}

std::string Aparar(std::string_view s) {
  const auto ini = std::find_if_not(s.begin(), s.end(), EhBrancoOuControle);
  // The reverse search stops at ini, so an all-blank text gives an empty string instead of
  // crossing the ends.
  const auto fim = std::find_if_not(s.rbegin(), std::make_reverse_iterator(ini), EhBrancoOuControle).base();
  return std::string(ini, fim);
}

std::string Maiusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string Minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string SoDigitos(std::string_view s) {
  std::string r;
  std::ranges::copy_if(s, std::back_inserter(r), EhDigito);
  return r;
}

bool ApenasDigitos(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, EhDigito);
}

std::string CompletarEsquerda(std::string_view s, int n, char c) {
  if (n <= 0) return {};
  const auto alvo = static_cast<std::size_t>(n);
  const std::size_t tamanho = ContarCaracteres(s);
  // Pads or cuts by characters, keeping the left part: ("7", 3, '0') gives "007", ("12345", 3)
  // gives "123"; n of 0 or less gives "".
  if (tamanho < alvo) return std::string(alvo - tamanho, c) + std::string(s);
  return std::string(CaracteresIniciais(s, alvo));
}

std::string ZerosAEsquerda(std::int64_t i, int n) {
  return CompletarEsquerda(std::to_string(i), n, '0');
}

std::string NumeroComZeros(std::int64_t i, int n) {
  if (n <= 0) return {};
  // Keeps the last n characters instead: (7, 3) gives "007" and (12345, 3) gives "345".
  const std::string t = std::string(static_cast<std::size_t>(n), '0') + std::to_string(i);
  return t.substr(t.size() - static_cast<std::size_t>(n));
}

std::string ComBarraFinal(std::string_view p) {
  std::string r = Aparar(p);
  // An empty or all-blank path stays empty rather than becoming "/".
  if (!r.empty() && r.back() != '/') r += '/';
  return r;
}

std::string PastaDoPrograma() {
  std::error_code erro;
  // Reads the Linux /proc link to the running executable; any error gives an empty string.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
  if (erro) return {};
  return ComBarraFinal(exe.parent_path().string());
}

std::string SubstituirTodos(std::string_view s, std::string_view de, std::string_view para) {
  if (de.empty()) return std::string(s);
  std::string r;
  r.reserve(s.size());
  std::size_t i = 0;
  // Matches are taken left to right without overlap and the inserted text is not searched again:
  // "aaa" with "aa" to "b" gives "ba". An empty pattern returns the text unchanged, which also
  // keeps this loop from never advancing.
  for (std::size_t p; (p = s.find(de, i)) != std::string_view::npos; i = p + de.size()) {
    r.append(s.substr(i, p - i));
    r.append(para);
  }
  r.append(s.substr(i));
  return r;
}

std::string RemoverTexto(std::string_view s, std::string_view t) {
  return SubstituirTodos(s, t, "");
}

std::string TextoEntre(std::string_view s, std::string_view inicio, std::string_view fim) {
  const std::size_t a = s.find(inicio);
  if (a == std::string_view::npos) return {};
  const std::size_t ini = a + inicio.size();
  const std::size_t b = s.find(fim, ini);
  // A missing start or end marker gives the same empty result as an empty content between them.
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(ini, b - ini));
}

bool ComecaComItemDaLista(std::string_view s, std::string_view lista) {
  while (!lista.empty()) {
    const std::size_t barra = lista.find('|');
    const std::string_view item = lista.substr(0, barra);
    // Items are split on '|'; empty items, as in "a||b" or a trailing '|', never match.
    if (!item.empty() && s.starts_with(item)) return true;
    if (barra == std::string_view::npos) break;
    lista.remove_prefix(barra + 1);
  }
  return false;
}

std::size_t PosicaoAPartirDe(std::string_view sub, std::string_view s, std::size_t inicio) {
  if (sub.empty()) return 0;
  // Both positions are 1-based and inicio 0 or 1 search from the start: ("b", "abcb", 3) searches
  // from index 2, finds index 3 and returns 4; no match or an empty sub returns 0.
  const std::size_t p = s.find(sub, inicio > 0 ? inicio - 1 : 0);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string TrocarQuebrasDeLinha(std::string_view s, std::string_view troca) {
  // Blank-only text is returned as given, so its line ends are not rewritten.
  if (Aparar(s).empty()) return std::string(s);
  // CR LF is first joined to LF, so each pair becomes a single troca; lone LF and lone CR are then
  // replaced, and the step whose target equals troca is skipped.
  std::string r = SubstituirTodos(s, "\r\n", "\n");
  if (troca != "\n") r = SubstituirTodos(r, "\n", troca);
  if (troca != "\r") r = SubstituirTodos(r, "\r", troca);
  return r;
}

std::string SemAcentos(std::string_view s) {
  std::string b = UTF8ParaCP1252(s);
  for (char& c : b) {
    const auto u = static_cast<unsigned char>(c);
    if (const char letra = LetraSemAcento(u)) {
      c = letra;
    } else if (!(u == 8 || u == 10 || u == 13 || (u >= 32 && u <= 126))) {
      c = ' ';
    }
  }
  return b;  // plain ASCII now, so already valid UTF-8
}

namespace {

// The FormatFloat subset the system uses: "0" (digit always shown), "#" (digit when significant),
// "." (decimal point, first one counts), "," before the point (thousand grouping), quoted text
// and any other character as literal text before or after the number.
struct TMascaraNumero {
  // Literal text found before and after the digit placeholders.
  std::string prefixo, sufixo;
  // Count of '0' before the point, the minimum number of integer digits.
  std::size_t zerosInteiros = 0;
  bool milhar = false;
  // maxDecimais counts placeholders after the point; minDecimais is the position of the last '0'
  // among them, so "#.0#" gives 1 and 2.
  std::size_t minDecimais = 0, maxDecimais = 0;
};

bool EhMarcador(char c) {
  return c == '0' || c == '#' || c == '.' || c == ',';
}

TMascaraNumero LerMascara(std::string_view m) {
  TMascaraNumero r;
  bool numeroIniciado = false, numeroTerminado = false, depoisDoPonto = false;
  for (std::size_t i = 0; i < m.size(); ++i) {
    const char c = m[i];
    std::string literal;
    if (c == '"' || c == '\'') {
      // A quoted run is literal up to the matching quote, or to the end of the mask when it has
      // none.
      const std::size_t f = m.find(c, i + 1);
      const std::size_t fim = f == std::string_view::npos ? m.size() : f;
      literal = m.substr(i + 1, fim - i - 1);
      i = fim;
    } else if (!EhMarcador(c)) {
      literal = c;
    }
    if (literal.empty() && EhMarcador(c)) {
      numeroIniciado = true;
      if (numeroTerminado) continue;  // placeholders after trailing text are ignored
      if (c == '.') {
        depoisDoPonto = true;
      } else if (c == ',') {
        // Only a ',' before the point turns on grouping. Example: "$ #,##0.00" gives prefixo "$ ",
        // grouping on, one integer zero and exactly two decimals.
        r.milhar = r.milhar || !depoisDoPonto;
      } else if (!depoisDoPonto) {
        if (c == '0') ++r.zerosInteiros;
      } else {
        ++r.maxDecimais;
        if (c == '0') r.minDecimais = r.maxDecimais;
      }
    } else if (!numeroIniciado) {
      r.prefixo += literal;
    } else {
      // The first literal after the number switches to suffix text for the rest of the mask.
      numeroTerminado = true;
      r.sufixo += literal;
    }
  }
  return r;
}

// |x| in decimal: integer digits and fraction digits, from the shortest text that reads back as x
// (so 2.675 rounds to 2.68 as a person expects, not by its binary expansion).
void DigitosDecimais(double x, std::string& inteiros, std::string& fracao) {
  std::array<char, 64> buf{};
  const auto [fim, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x), std::chars_format::scientific);
  // Scientific form gives one digit string plus an exponent, e.g. 2.675 becomes "2.675e+00", so
  // digits "2675" and exponent 0.
  const std::string_view t(buf.data(), ec == std::errc{} ? static_cast<std::size_t>(fim - buf.data()) : 0);
  const std::size_t e = t.find('e');
  std::string digitos;
  for (char c : t.substr(0, e))
    if (EhDigito(c)) digitos += c;
  int expoente = 0;
  std::string_view te = t.substr(e + 1);
  if (!te.empty() && te[0] == '+') te.remove_prefix(1);
  std::from_chars(te.data(), te.data() + te.size(), expoente);
  long casasInteiras = expoente + 1L;
  if (casasInteiras <= 0) {
    // A negative exponent adds leading zeros: 0.05 is "5e-02", casasInteiras becomes -1, the
    // digits become "05" and all of them are fraction.
    digitos.insert(0, static_cast<std::size_t>(-casasInteiras), '0');
    casasInteiras = 0;
  }
  if (static_cast<std::size_t>(casasInteiras) > digitos.size())
    digitos.resize(static_cast<std::size_t>(casasInteiras), '0');
  inteiros = digitos.substr(0, static_cast<std::size_t>(casasInteiras));
  fracao = digitos.substr(static_cast<std::size_t>(casasInteiras));
}

// Rounds half away from zero to n fraction digits.
void Arredondar(std::string& inteiros, std::string& fracao, std::size_t n) {
  if (fracao.size() <= n) return;
  // Only the first dropped digit decides; the sign is handled by the caller, so halves round away
  // from zero.
  const bool sobe = fracao[n] >= '5';
  fracao.resize(n);
  if (!sobe) return;
  std::string tudo = inteiros + fracao;
  std::size_t i = tudo.size();
  while (i > 0 && tudo[i - 1] == '9') tudo[--i] = '0';
  if (i == 0) {
    // Carry example: "2" and "675" with n = 2 keep "67", then 267 becomes 268, giving "2" and
    // "68"; "9" and "99" with n = 1 run every digit to '0' and get a new leading '1', giving "10"
    // and "0".
    tudo.insert(0, 1, '1');
  } else {
    ++tudo[i - 1];
  }
  inteiros = tudo.substr(0, tudo.size() - n);
  fracao = tudo.substr(tudo.size() - n);
}

std::string FormatarComMascara(double x, const TMascaraNumero& m) {
  std::string inteiros, fracao;
  DigitosDecimais(x, inteiros, fracao);
  Arredondar(inteiros, fracao, m.maxDecimais);
  while (fracao.size() > m.minDecimais && fracao.back() == '0') fracao.pop_back();
  if (fracao.size() < m.minDecimais) fracao.resize(m.minDecimais, '0');
  // Leading zeros are stripped so only zerosInteiros restores them: 0.5 with "#.##" prints ".5",
  // with "0.##" prints "0.5".
  inteiros.erase(0, std::min(inteiros.find_first_not_of('0'), inteiros.size()));
  if (inteiros.size() < m.zerosInteiros) inteiros.insert(0, m.zerosInteiros - inteiros.size(), '0');
  const bool zero = (inteiros + fracao).find_first_not_of('0') == std::string::npos;
  if (m.milhar)
    for (std::size_t i = inteiros.size(); i > 3; i -= 3) inteiros.insert(i - 3, 1, ',');
  // A value that rounds to all zeros prints no minus sign: -0.001 with "0.00" gives "0.00".
  std::string r = (std::signbit(x) && !zero) ? "-" : "";
  r += m.prefixo + inteiros;
  if (!fracao.empty()) r += "." + fracao;
  return r + m.sufixo;
}

// The general format: up to 15 significant digits, exponent form for very large or small values.
std::string FormatoGeral(double x) {
  std::array<char, 64> buf{};
  const auto [fim, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::general, 15);
  std::string t(buf.data(), ec == std::errc{} ? static_cast<std::size_t>(fim - buf.data()) : 0);
  const std::size_t e = t.find('e');
  if (e == std::string::npos) return t;
  std::string expoente = t.substr(e + 1);
  const bool negativo = expoente[0] == '-';
  // The exponent loses its sign and leading zeros and gets an upper-case E: "1e+20" becomes
  // "1E20", "1e-05" becomes "1E-5".
  expoente.erase(0, expoente.find_first_not_of("+-0"));
  return t.substr(0, e) + "E" + (negativo ? "-" : "") + expoente;
}

}  // namespace

double TextoParaReal(std::string_view s, double padrao) {
  std::string t = Aparar(s);
  std::ranges::replace(t, ',', '.');
  // Only digits, '.', '+', '-', 'e' and 'E' may remain, so "inf", "nan" and text with letters give
  // padrao; "1.234,56" becomes "1.234.56", stops at the second point and also gives padrao.
  if (t.empty() || !std::ranges::all_of(t, [](char c) {
        return EhDigito(c) || std::string_view(".+-eE").find(c) != std::string_view::npos;
      }))
    return padrao;
  std::string_view v = t;
  // std::from_chars does not accept '+', so it is dropped first.
  if (v[0] == '+') v.remove_prefix(1);
  double r = 0;
  const auto [fim, ec] = std::from_chars(v.data(), v.data() + v.size(), r);
  return (ec == std::errc{} && fim == v.data() + v.size()) ? r : padrao;
}

std::string RealParaTexto(std::string_view separador, std::string_view mascara, double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  // Formatted with "." and "," as decimal and thousand separators; the thousand separators go
  // away and the decimal point becomes the separator asked for.
  const std::string t = mascara.empty() ? FormatoGeral(x) : FormatarComMascara(x, LerMascara(mascara));
  // Example: mask "#,##0.00", 1234.5 and separator "," give "1,234.50", then "1234.50", then
  // "1234,50".
  return SubstituirTodos(RemoverTexto(t, ","), ".", separador);
}

std::string MascaraDecimais(int n, bool milhar) {
  if (n < 1) return "0";
  // Example: n = 2 with grouping gives ",0.00"; n below 1 gives "0", an integer mask.
  return std::string(milhar ? "," : "") + "0." + std::string(static_cast<std::size_t>(n), '0');
}

namespace {

int DigitoVerificador(std::string_view digitos, std::initializer_list<int> pesos) {
  int soma = 0;
  auto p = pesos.begin();
  // digitos must hold exactly as many characters as pesos, since the weight iterator is not
  // bounds-checked.
  for (char c : digitos) soma += (c - '0') * *p++;
  const int resto = soma % 11;
  // A remainder of 0 or 1 gives digit 0, otherwise 11 minus the remainder: remainder 3 gives 8.
  return resto < 2 ? 0 : 11 - resto;
}

bool TodosIguais(std::string_view s) {
  return std::ranges::all_of(s, [&](char c) { return c == s[0]; });
}

}  // namespace

bool ValidarCPF(std::string_view cpf) {
  // Repeated-digit strings such as 11111111111 satisfy the check-digit arithmetic, so they are
  // refused before it.
  if (cpf.size() != 11 || !ApenasDigitos(cpf) || TodosIguais(cpf)) return false;
  const int d1 = DigitoVerificador(cpf.substr(0, 9), {10, 9, 8, 7, 6, 5, 4, 3, 2});
  // The second digit is weighted over the first ten characters, which include the first check
  // digit.
  const int d2 = DigitoVerificador(cpf.substr(0, 10), {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
  return cpf[9] - '0' == d1 && cpf[10] - '0' == d2;
}

}  // namespace quorel
