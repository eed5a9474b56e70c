/*
 * Stores a local date-time as a signed count of milliseconds from 30/12/1899 00:00, and converts
 * it to and from chrono local times, serial day numbers and calendar fields. Every field getter
 * goes back through ComoLocal and splits the value into a day and a time of day. The current time
 * comes from a process-wide clock pointer. RelogioAtual returns the installed TRelogioFixo if
 * there is one, otherwise a static system clock. Each TRelogioFixo installs itself when
 * constructed and puts back its predecessor when destroyed, so nested fixed clocks must be
 * destroyed in reverse order of creation.
 */
#include "xml/DataHora.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace quorel {

namespace {

using namespace std::chrono;

constexpr local_days kEpoca = local_days{year{1899} / December / 30};
constexpr std::int64_t kMsPorDia = 86'400'000;

std::atomic<const TRelogio*> g_relogio{nullptr};

// Uses floor rather than a cast, so a time before the epoch still lands on the midnight at or
// before it.
local_days DiaDe(TDataHora::Local t) {
  return floor<days>(t);
}

hh_mm_ss<milliseconds> HoraDe(TDataHora::Local t) {
  return hh_mm_ss<milliseconds>(t - DiaDe(t));
}

}  // namespace

TDataHora TDataHora::De(int ano, unsigned mes, unsigned dia, int hora, int minuto, int segundo,
                        int milissegundo) {
  // Normalise month overflow first so that year_month_day is valid; days may roll over freely.
  const year_month ym = year{ano} / month{1} + months{static_cast<int>(mes) - 1};
  // Day overflow is added as a duration, so dia 0 of March gives the last day of February, and mes
  // 13 of 2020 has already become January 2021.
  const local_days d = local_days{ym / 1} + days{static_cast<int>(dia) - 1};
  return DeLocal(d + hours{hora} + minutes{minuto} + seconds{segundo} + milliseconds{milissegundo});
}

TDataHora TDataHora::DeLocal(Local t) {
  return FromMs((t - kEpoca).count());
}

TDataHora TDataHora::DeSerial(double dias) {
  // Rounds to the nearest millisecond: 1.5 days gives 129,600,000 ms, which is 31/12/1899 12:00.
  return FromMs(static_cast<std::int64_t>(std::llround(dias * static_cast<double>(kMsPorDia))));
}

TDataHora::Local TDataHora::ComoLocal() const {
  return kEpoca + milliseconds{ms_};
}

double TDataHora::ComoSerial() const {
  return static_cast<double>(ms_) / static_cast<double>(kMsPorDia);
}

int TDataHora::Ano() const {
  return static_cast<int>(year_month_day{DiaDe(ComoLocal())}.year());
}
unsigned TDataHora::Mes() const {
  return static_cast<unsigned>(year_month_day{DiaDe(ComoLocal())}.month());
}
unsigned TDataHora::Dia() const {
  return static_cast<unsigned>(year_month_day{DiaDe(ComoLocal())}.day());
}
int TDataHora::Hora() const {
  return static_cast<int>(HoraDe(ComoLocal()).hours().count());
}
int TDataHora::Minuto() const {
  return static_cast<int>(HoraDe(ComoLocal()).minutes().count());
}
int TDataHora::Segundo() const {
  return static_cast<int>(HoraDe(ComoLocal()).seconds().count());
}
int TDataHora::Milissegundo() const {
  return static_cast<int>(HoraDe(ComoLocal()).subseconds().count());
}
unsigned TDataHora::DiaDaSemana() const {
  return weekday{DiaDe(ComoLocal())}.c_encoding();
}

TDataHora TDataHora::Data() const {
  return DeLocal(DiaDe(ComoLocal()));
}

TDataHora TDataHora::Agora() {
  return RelogioAtual().Agora();
}

TDataHora TRelogioSistema::Agora() const {
  const auto agora = system_clock::now();
  const std::time_t s = system_clock::to_time_t(agora);
  std::tm tm{};
  localtime_r(&s, &tm);
  // These are the milliseconds that time_t does not carry. Before 1970 the % gives a negative
  // remainder, which the call below shifts up by 1000.
  const auto ms = duration_cast<milliseconds>(agora.time_since_epoch()) % 1000;
  return TDataHora::De(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                       static_cast<unsigned>(tm.tm_mday), tm.tm_hour, tm.tm_min, tm.tm_sec,
                       static_cast<int>(ms.count() < 0 ? ms.count() + 1000 : ms.count()));
}

int TRelogioSistema::MinutosUTC(TDataHora t) const {
  std::tm tm{};
  tm.tm_year = t.Ano() - 1900;
  tm.tm_mon = static_cast<int>(t.Mes()) - 1;
  tm.tm_mday = static_cast<int>(t.Dia());
  tm.tm_hour = t.Hora();
  tm.tm_min = t.Minuto();
  tm.tm_sec = t.Segundo();
  // Setting -1 lets mktime decide whether daylight saving applies at that local time. tm_gmtoff is
  // then in seconds east of UTC, so -10800 gives -180.
  tm.tm_isdst = -1;
  const std::time_t s = mktime(&tm);
  std::tm local{};
  localtime_r(&s, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

const TRelogio& RelogioAtual() {
  static const TRelogioSistema sistema;
  const TRelogio* r = g_relogio.load(std::memory_order_acquire);
  return r != nullptr ? *r : sistema;
}

TRelogioFixo::TRelogioFixo(TDataHora agora, int minutosUTC)
    : agora_(agora), minutosUTC_(minutosUTC), anterior_(g_relogio.exchange(this)) {}

TRelogioFixo::~TRelogioFixo() {
  g_relogio.store(anterior_);
}

}  // namespace quorel
