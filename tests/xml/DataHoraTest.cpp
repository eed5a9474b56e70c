/*
 * Checks TDataHora, a date and time counted from 30 December 1899. The default value is that epoch
 * and counts as empty. Out-of-range fields roll over into the next unit, and a fixed clock can be
 * installed for a scope.
 */
#include "xml/DataHora.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

TEST(DataHora, ZeroIsAbsentAndIsTheClassicEpoch) {
  const TDataHora zero;
  EXPECT_TRUE(zero.Vazia());
  EXPECT_EQ(zero.Ano(), 1899);
  EXPECT_EQ(zero.Mes(), 12u);
  EXPECT_EQ(zero.Dia(), 30u);
  EXPECT_EQ(TDataHora::De(1899, 12, 30), zero);
  EXPECT_FALSE(TDataHora::De(2017, 3, 17).Vazia());
}

TEST(DataHora, FieldsRoundTripAndRollOver) {
  struct Caso {
    TDataHora t;
    int ano;
    unsigned mes, dia;
    int h, n, s, ms;
    unsigned semana;
  };
  // A month or hour past its range carries into the next unit: month 13 of 2023 becomes January
  // 2024. The weekday counts from Sunday as 0, so Friday 17 March 2017 gives 5.
  const Caso casos[] = {
      {TDataHora::De(2017, 3, 17, 14, 5, 9, 123), 2017, 3, 17, 14, 5, 9, 123, 5},
      {TDataHora::De(2024, 2, 29), 2024, 2, 29, 0, 0, 0, 0, 4},
      {TDataHora::De(2023, 13, 1), 2024, 1, 1, 0, 0, 0, 0, 1},          // month overflow
      {TDataHora::De(2023, 12, 31, 24), 2024, 1, 1, 0, 0, 0, 0, 1},     // hour overflow
      {TDataHora::De(1899, 12, 29, 12), 1899, 12, 29, 12, 0, 0, 0, 5},  // before the epoch
  };
  for (const auto& c : casos) {
    EXPECT_EQ(c.t.Ano(), c.ano);
    EXPECT_EQ(c.t.Mes(), c.mes);
    EXPECT_EQ(c.t.Dia(), c.dia);
    EXPECT_EQ(c.t.Hora(), c.h);
    EXPECT_EQ(c.t.Minuto(), c.n);
    EXPECT_EQ(c.t.Segundo(), c.s);
    EXPECT_EQ(c.t.Milissegundo(), c.ms);
    EXPECT_EQ(c.t.DiaDaSemana(), c.semana);
  }
}

TEST(DataHora, SerialFormAndDatePart) {
  const TDataHora t = TDataHora::De(2017, 3, 17, 18);
  // The serial is whole days since the epoch plus the fraction of the day; 18:00 adds 0.75.
  EXPECT_DOUBLE_EQ(t.ComoSerial(), 42811.75);
  EXPECT_EQ(TDataHora::DeSerial(42811.75), t);
  EXPECT_EQ(t.Data(), TDataHora::De(2017, 3, 17));
  // Before the epoch the count is plainly negative: 06:00 on 29 December is 18 hours before it, or
  // -0.75 days.
  EXPECT_EQ(TDataHora::De(1899, 12, 29, 6).ComoSerial(), -0.75);
}

TEST(DataHora, FixedClockIsInstalledAndRestored) {
  const TDataHora fixo = TDataHora::De(2026, 1, 15, 10, 30);
  {
    TRelogioFixo relogio(fixo);
    EXPECT_EQ(TDataHora::Agora(), fixo);
    // With no offset given, the fixed clock reports -180 minutes.
    EXPECT_EQ(RelogioAtual().MinutosUTC(fixo), -180);
  }
  // Once the fixed clock leaves scope, the real clock is back.
  EXPECT_GT(TDataHora::Agora(), TDataHora::De(2020, 1, 1));
}

}  // namespace
}  // namespace quorel
