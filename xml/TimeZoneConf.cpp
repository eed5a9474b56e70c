/*
 * Holds the time-zone setting as a detection mode plus an offset text, kept consistent by its
 * setters. Only tzManual keeps an offset text: switching to any other mode clears it, and
 * switching to manual fills an empty one from FusoDoSistema. The process-wide instance sits behind
 * a mutex and is only copied in or out under it.
 */
#include "xml/TimeZoneConf.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "xml/Bytes.h"
#include "xml/Fuso.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

// The characters of s (invalid UTF-8 bytes one each), so the checks count as the user sees.
std::vector<std::string_view> Caracteres(std::string_view s) {
  std::vector<std::string_view> r;
  for (std::size_t i = 0; i < s.size();) {
    // An invalid byte gives a sequence of 0, so it is taken as one character and the loop still
    // advances.
    const std::size_t n = std::max<std::size_t>(1, SequenciaUTF8(s, i));
    r.push_back(s.substr(i, n));
    i += n;
  }
  return r;
}

// Two ASCII digits as a number; -1 when they are not digits.
int DoisDigitos(std::string_view a, std::string_view b) {
  // The size check rejects a multi-byte character, so only single ASCII digits pass.
  if (!ApenasDigitos(a) || !ApenasDigitos(b) || a.size() != 1 || b.size() != 1) return -1;
  return (a[0] - '0') * 10 + (b[0] - '0');
}

void ValidarTimeZone(std::string_view v) {
  const auto c = Caracteres(v);
  if (c.size() != 6) throw std::runtime_error("Tamanho de TimeZone deve ser 6. Ex: -03:00");
  if (c[0] != "+" && c[0] != "-") throw std::runtime_error("Primeiro caractere deve ser \"+,-\". Ex: -03:00");
  if (c[3] != ":") throw std::runtime_error("Quarto caractere deve ser \":\". Ex: -03:00");
  const int horas = DoisDigitos(c[1], c[2]);
  // E.g. "-03:00" gives horas 3 and hora -3; "+15:00" and "-12:00" fall outside -11..14 and are
  // refused.
  const int hora = c[0] == "-" ? -horas : horas;
  if (horas < 0 || hora < -11 || hora > 14)
    throw std::runtime_error("Hora deve estar entre -11 a +14. Ex: -03:00");
  const int minutos = DoisDigitos(c[4], c[5]);
  if (minutos < 0 || minutos > 59) throw std::runtime_error("Minuto deve estar entre 0 a 59. Ex: -03:00");
}

std::mutex& TravaGlobal() {
  static std::mutex trava;
  return trava;
}

TTimeZoneConf& InstanciaGlobal() {
  static TTimeZoneConf conf;
  return conf;
}

}  // namespace

TTimeZoneModoDeteccao TTimeZoneConf::ModoDeteccao() const {
  return FModoDeteccao;
}

void TTimeZoneConf::SetModoDeteccao(TTimeZoneModoDeteccao v) {
  FModoDeteccao = v;
  // Outside manual mode the text is always empty.
  if (v != TTimeZoneModoDeteccao::tzManual)
    FTimeZoneStr.clear();
  else if (FTimeZoneStr.empty())
    FTimeZoneStr = FusoDoSistema();
}

std::string TTimeZoneConf::TimeZoneStr() const {
  return FTimeZoneStr;
}

void TTimeZoneConf::SetTimeZoneStr(const std::string& v) {
  if (v == FTimeZoneStr) return;
  // Outside manual mode any value is discarded and the text is left empty.
  if (FModoDeteccao != TTimeZoneModoDeteccao::tzManual) {
    FTimeZoneStr.clear();
    return;
  }
  if (Aparar(v).empty()) {
    FTimeZoneStr = FusoDoSistema();
    return;
  }
  // Validation runs before the assignment, so a refused value leaves the previous one in place.
  ValidarTimeZone(v);
  FTimeZoneStr = v;
}

void TTimeZoneConf::Assign(const TTimeZoneConf& origem) {
  // Both fields are copied directly, without the setters' rules or validation.
  FModoDeteccao = origem.FModoDeteccao;
  FTimeZoneStr = origem.FTimeZoneStr;
}

TTimeZoneConf TimeZoneConfGlobal() {
  const std::lock_guard trava(TravaGlobal());
  return InstanciaGlobal();
}

void DefinirTimeZoneConfGlobal(const TTimeZoneConf& conf) {
  const std::lock_guard trava(TravaGlobal());
  InstanciaGlobal().Assign(conf);
}

}  // namespace quorel
