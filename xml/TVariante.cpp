/*
 * Implements the conversions of the four-way value: each Como method visits the held alternative
 * and converts it, parsing text with Aparar and std::from_chars so results do not follow the
 * locale. Numeric conversions fall back to 0 when a text does not parse or a number does not fit
 * 32 bits, while the date-time conversion raises EConversao instead. A small bounds-checked cursor
 * reads date and time texts in three fixed layouts, and RealComoTexto gives the decimal text used
 * both by ComoTexto and in error messages.
 */
#include "xml/TVariante.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "xml/Excecoes.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

std::int32_t InteiroDeReal(double d) {
  if (!std::isfinite(d)) return 0;
  const double r = std::nearbyint(d);  // round half to even, like the classic variant conversion
  if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(r);
}

bool LerReal(std::string_view s, double& d) {
  std::string t = Aparar(s);
  for (char& c : t)
    if (c == ',') c = '.';
  const char* ini = t.data();
  // std::from_chars accepts '-' but not '+', so a leading '+' is skipped here, and ini != fim then
  // rejects a lone "+". Example: " 1,5 " becomes "1.5" and reads 1.5; "1,234.5" becomes "1.234.5",
  // stops early and fails; "inf" parses but fails isfinite.
  if (!t.empty() && t[0] == '+') ++ini;
  const char* fim = t.data() + t.size();
  auto [p, ec] = std::from_chars(ini, fim, d);
  return ec == std::errc() && p == fim && ini != fim && std::isfinite(d);
}

// A small cursor over a date/time text; every read checks the bounds.
class TLeitorData {
 public:
  explicit TLeitorData(std::string_view s) : s_(s) {}
  bool Fim() const { return i_ >= s_.size(); }
  // Needs exactly digitos digits: "7:30" fails Numero(2) because ':' is not a digit. On failure
  // the position does not move, though v may hold partial digits.
  bool Numero(int digitos, int& v) {
    if (s_.size() - i_ < static_cast<std::size_t>(digitos)) return false;
    v = 0;
    for (int k = 0; k < digitos; ++k) {
      const char c = s_[i_ + static_cast<std::size_t>(k)];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    i_ += static_cast<std::size_t>(digitos);
    return true;
  }
  // Advances only on a match, so a failed optional separator can be retried with another
  // character.
  bool Caractere(char c) {
    if (Fim() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  bool Proximo(char c) const { return !Fim() && s_[i_] == c; }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

// Only upper bounds are needed because Numero never yields a negative value; 23:59:59 passes,
// 24:00 fails.
bool HoraValida(int h, int n, int s) {
  return h < 24 && n < 60 && s < 60;
}

bool DataValida(int a, int m, int d) {
  using namespace std::chrono;
  // year_month_day::ok checks the month is 1 to 12 and the day fits that month, leap years
  // included, so 29/02 passes only in a leap year.
  return a >= 1 && a <= 9999 &&
         year_month_day{year{a}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

// "hh:nn[:ss]" at the cursor.
bool LerHora(TLeitorData& l, int& h, int& n, int& s) {
  s = 0;
  // Seconds are optional: "08:15" leaves s = 0, while "08:15:" fails because a second ':' must be
  // followed by two digits.
  if (!l.Numero(2, h) || !l.Caractere(':') || !l.Numero(2, n)) return false;
  if (l.Caractere(':') && !l.Numero(2, s)) return false;
  return HoraValida(h, n, s);
}

bool LerDataHoraTexto(std::string_view texto, TDataHora& t) {
  const std::string aparado = Aparar(texto);
  const std::string_view s = aparado;
  // These values are what a time-only text gets as its date; any date text overwrites a, m and d.
  int a = 1899, m = 12, d = 30, h = 0, n = 0, seg = 0;
  TLeitorData l(s);
  // The layout is picked by position: ':' at index 2 means a bare "hh:nn[:ss]", which must end the
  // text.
  if (s.size() >= 3 && s[2] == ':') {  // time only
    if (!LerHora(l, h, n, seg) || !l.Fim()) return false;
  } else {
    // '-' at index 4 means "YYYY-MM-DD" with 'T' or a space before an optional time; anything else
    // is read as "DD/MM/YYYY" with only a space allowed before the time.
    if (s.size() >= 5 && s[4] == '-') {
      if (!l.Numero(4, a) || !l.Caractere('-') || !l.Numero(2, m) || !l.Caractere('-') || !l.Numero(2, d))
        return false;
      if (!l.Fim() && !l.Caractere('T') && !l.Caractere(' ')) return false;
    } else {
      if (!l.Numero(2, d) || !l.Caractere('/') || !l.Numero(2, m) || !l.Caractere('/') || !l.Numero(4, a))
        return false;
      if (!l.Fim() && !l.Caractere(' ')) return false;
    }
    if (!DataValida(a, m, d)) return false;
    // Any text left after the time, such as a zone offset, makes the whole parse fail.
    if (!l.Fim() && (!LerHora(l, h, n, seg) || !l.Fim())) return false;
  }
  t = TDataHora::De(a, static_cast<unsigned>(m), static_cast<unsigned>(d), h, n, seg);
  return true;
}

std::string DoisDigitos(int v) {
  char b[16];
  // Width 2 is a minimum; the year goes through to_string, so it is never padded.
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

}  // namespace

std::string RealComoTexto(double x, bool fixo) {
  if (!std::isfinite(x)) return "0";
  char buf[400];
  // Round to 15 significant digits first, so binary noise (0.30000000000000004) does not show.
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  // The general form may use an exponent, e.g. "1e+20".
  if (!fixo) return std::string(buf, r.ptr);
  double arredondado = x;
  // Reading the 15-digit text back gives the rounded double, so the fixed shortest form of 1e-05
  // prints "0.00001" and 0.1 + 0.2 prints "0.3". The 400-byte buffer holds the fixed form of the
  // largest finite double, whose integer part has 309 digits.
  std::from_chars(buf, r.ptr, arredondado);
  r = std::to_chars(buf, buf + sizeof buf, arredondado, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string TVariante::ComoTexto() const {
  struct Visitante {
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return RealComoTexto(d, false); }
    std::string operator()(TDataHora t) const {
      std::string s = DoisDigitos(static_cast<int>(t.Dia())) + "/" + DoisDigitos(static_cast<int>(t.Mes())) +
                      "/" + std::to_string(t.Ano());
      // A value at exactly midnight shows the date alone, with no time part.
      if (t != t.Data())
        s += " " + DoisDigitos(t.Hora()) + ":" + DoisDigitos(t.Minuto()) + ":" + DoisDigitos(t.Segundo());
      return s;
    }
  };
  return std::visit(Visitante{}, FValor);
}

std::int32_t TVariante::ComoInteiro() const {
  struct Visitante {
    std::int32_t operator()(const std::string& s) const {
      const std::string t = Aparar(s);
      std::int64_t i = 0;
      const char* ini = t.data();
      if (!t.empty() && t[0] == '+') ++ini;
      const char* fim = t.data() + t.size();
      // Whole-number text is read as int64 first so it converts exactly; text like "2.5" or "1e3"
      // fails here and goes through LerReal, giving 2 and 1000. An integer text outside int32
      // returns 0 without trying that path.
      auto [p, ec] = std::from_chars(ini, fim, i);
      if (ec == std::errc() && p == fim && ini != fim) {
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
          return 0;
        return static_cast<std::int32_t>(i);
      }
      double d = 0;
      return LerReal(t, d) ? InteiroDeReal(d) : 0;
    }
    std::int32_t operator()(std::int64_t i) const {
      if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
        return 0;
      return static_cast<std::int32_t>(i);
    }
    std::int32_t operator()(double d) const { return InteiroDeReal(d); }
    std::int32_t operator()(TDataHora t) const { return InteiroDeReal(t.ComoSerial()); }
  };
  return std::visit(Visitante{}, FValor);
}

double TVariante::ComoReal() const {
  struct Visitante {
    double operator()(const std::string& s) const {
      double d = 0;
      return LerReal(s, d) ? d : 0.0;
    }
    double operator()(std::int64_t i) const { return static_cast<double>(i); }
    double operator()(double d) const { return std::isfinite(d) ? d : 0.0; }
    double operator()(TDataHora t) const { return t.ComoSerial(); }
  };
  return std::visit(Visitante{}, FValor);
}

TDataHora TVariante::ComoDataHora() const {
  struct Visitante {
    TDataHora operator()(const std::string& s) const {
      TDataHora t;
      // The message quotes the text as held, before trimming.
      if (!LerDataHoraTexto(s, t)) throw EConversao("'" + s + "' não é uma data e hora válida");
      return t;
    }
    TDataHora operator()(std::int64_t i) const { return (*this)(static_cast<double>(i)); }
    TDataHora operator()(double d) const {
      // Non-finite values and those beyond plus or minus 3e6 are refused before reaching DeSerial.
      if (!std::isfinite(d) || std::fabs(d) > 3e6)
        throw EConversao("'" + RealComoTexto(d, false) + "' não é uma data e hora válida");
      return TDataHora::DeSerial(d);
    }
    TDataHora operator()(TDataHora t) const { return t; }
  };
  return std::visit(Visitante{}, FValor);
}

}  // namespace quorel
