/*
 * Converts the history's millisecond instants into local calendar text and reads window bounds
 * back into milliseconds. Both writers go through Local, which turns the instant into whole
 * seconds and asks localtime_r for the machine's zone. LerMomento either subtracts a relative span
 * from the caller's now or fills a local std::tm and lets mktime turn it into an instant, which
 * also rejects impossible dates.
 */
#include "historico/Momento.h"

#include <cstdio>
#include <ctime>

namespace quorel::historico {

namespace {

std::tm Local(std::int64_t ms) {
  // Rounds down to whole seconds even before 1970: ms = -1500 gives -1500 / 1000 = -1, and the
  // negative remainder takes one more, so -2 s rather than -1 s; ms = -1000 stays -1.
  const std::time_t s = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm t{};
  localtime_r(&s, &t);
  return t;
}

// Digits only, no sign, no blanks: the whole text is the number.
std::optional<std::int64_t> Numero(std::string_view s) {
  // Nine digits at most keep n below 10^9, so n * escala in LerMomento stays inside int64 even in
  // days (about 8.6e16).
  if (s.empty() || s.size() > 9) return std::nullopt;
  std::int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::string MomentoISO(std::int64_t ms) {
  const std::tm t = Local(ms);
  // tm_gmtoff is seconds east of UTC; -10800 gives desvio -180, printed as sign '-', 180 / 60 = 03
  // and 180 % 60 = 00, "-03:00".
  const long desvio = t.tm_gmtoff / 60;
  const long absoluto = desvio < 0 ? -desvio : desvio;
  char b[128];
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, desvio < 0 ? '-' : '+', absoluto / 60,
                absoluto % 60);
  return b;
}

std::string MomentoBR(std::int64_t ms) {
  const std::tm t = Local(ms);
  char b[96];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  return b;
}

std::optional<std::int64_t> LerMomento(std::string_view texto, std::int64_t agoraMs) {
  // The relative form needs at least one character before the unit letter; any other last letter
  // leaves escala 0 and falls through to the date forms.
  if (texto.size() >= 2) {
    const char unidade = texto.back();
    const std::int64_t escala = unidade == 'd'   ? 86400000
                                : unidade == 'h' ? 3600000
                                : unidade == 'm' ? 60000
                                                 : 0;
    if (escala) {
      const auto n = Numero(texto.substr(0, texto.size() - 1));
      // "7d" gives agoraMs - 7 × 86400000; "-7d" or "d7d" fail in Numero, since only digits are
      // accepted.
      return n ? std::optional<std::int64_t>(agoraMs - *n * escala) : std::nullopt;
    }
  }
  // AAAA-MM-DD, then optionally Thh:mm and :ss.
  if (texto.size() != 10 && texto.size() != 16 && texto.size() != 19) return std::nullopt;
  // The size check above makes indexes 4 and 7 valid here.
  if (texto[4] != '-' || texto[7] != '-') return std::nullopt;
  const auto ano = Numero(texto.substr(0, 4)), mes = Numero(texto.substr(5, 2)),
             dia = Numero(texto.substr(8, 2));
  // A date alone keeps the time at zero, so "2026-12-13" reads as local midnight.
  std::optional<std::int64_t> hora = 0, minuto = 0, segundo = 0;
  if (texto.size() >= 16) {
    // Either 'T' or a space may separate date and time.
    if (texto[10] != 'T' && texto[10] != ' ') return std::nullopt;
    if (texto[13] != ':') return std::nullopt;
    hora = Numero(texto.substr(11, 2)), minuto = Numero(texto.substr(14, 2));
  }
  if (texto.size() == 19) {
    if (texto[16] != ':') return std::nullopt;
    segundo = Numero(texto.substr(17, 2));
  }
  if (!ano || !mes || !dia || !hora || !minuto || !segundo) return std::nullopt;
  // Days are only bounded 1..31 here; the length of the month is checked after mktime.
  if (*mes < 1 || *mes > 12 || *dia < 1 || *dia > 31 || *hora > 23 || *minuto > 59 || *segundo > 59)
    return std::nullopt;
  std::tm t{};
  t.tm_year = static_cast<int>(*ano) - 1900;
  t.tm_mon = static_cast<int>(*mes) - 1;
  t.tm_mday = static_cast<int>(*dia);
  t.tm_hour = static_cast<int>(*hora);
  t.tm_min = static_cast<int>(*minuto);
  t.tm_sec = static_cast<int>(*segundo);
  // -1 lets mktime decide whether daylight saving applies at that local time.
  t.tm_isdst = -1;
  const std::time_t s = std::mktime(&t);
  // mktime normalises an impossible date, so 31 February comes back as a day in March whose
  // tm_mday no longer matches the day read, and the text is refused.
  if (s == static_cast<std::time_t>(-1) || t.tm_mday != static_cast<int>(*dia)) return std::nullopt;  // 31/02
  return static_cast<std::int64_t>(s) * 1000;
}

}  // namespace quorel::historico
