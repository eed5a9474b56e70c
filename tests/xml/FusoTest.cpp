/*
 * Checks the time-zone helpers: Brazilian date masks, the system offset text, daylight time per
 * state, and the per-state offset chosen by the process-wide TTimeZoneConf. Offset tests install a
 * TRelogioFixo so that the system offset comes from the fixed clock, not from the machine.
 * FusoGlobal captures the global settings when it is built and restores them in TearDown, so one
 * test's mode cannot leak into the next. The last test races writers against a reader to show that
 * a copy of the settings never pairs one write's mode with another's text.
 */
#include "xml/Fuso.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "xml/TimeZoneConf.h"

namespace quorel {
namespace {

using T = TDataHora;

TEST(Fuso, DataHoraBRMasks) {
  // The 45 ms are shown as "045" under zzz, while single-letter fields drop their leading zero.
  const T t = T::De(2017, 3, 5, 14, 7, 9, 45);
  struct Caso {
    std::string mascara, esperado;
  };
  // Mask letters work in either case, and "mm" means month unless it follows an hour field. Text
  // in single or double quotes is copied literally.
  const Caso casos[] = {
      {"DD/MM/YYYY hh:nn:ss", "05/03/2017 14:07:09"},
      {"yyyymmddhhnnss", "20170305140709"},
      {"DD/MM/YY", "05/03/17"},
      {"hh:mm", "14:07"},  // mm right after hh means minutes
      {"mm/yyyy hh:mm", "03/2017 14:07"},
      {"d/m/yyyy h:n:s.zzz", "5/3/2017 14:7:9.045"},
      {"YYYY-MM-DD'T'hh:nn:ss", "2017-03-05T14:07:09"},
      {"hh\"h\"mm", "14h07"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(DataHoraBR(t, c.mascara), c.esperado) << c.mascara;
  EXPECT_EQ(DataHoraBR(t), "05/03/2017 14:07:09");
  EXPECT_EQ(DataBR(t), "05/03/2017");
  // DataBR keeps only the date part, so the hour fields come out as zero.
  EXPECT_EQ(DataBR(t, "DD/MM/YYYY hh:nn"), "05/03/2017 00:00");
}

TEST(Fuso, FusoDoSistemaFollowsTheClock) {
  struct Caso {
    int minutos;
    const char* esperado;
  };
  // Minutes east of UTC become a signed hh:mm text; -150 gives "-02:30".
  const Caso casos[] = {{-180, "-03:00"}, {-150, "-02:30"}, {0, "+00:00"}, {330, "+05:30"}, {-720, "-12:00"}};
  for (const auto& c : casos) {
    const TRelogioFixo relogio(T::De(2026, 1, 15, 10), c.minutos);
    EXPECT_EQ(FusoDoSistema(), c.esperado);
  }
}

TEST(Fuso, HorarioDeVeraoUF) {
  struct Caso {
    const char* uf;
    T t;
    bool verao;
  };
  // Results follow the tz database, so they depend on the year as well as the date, and state
  // letters must be upper case.
  const Caso casos[] = {
      {"SP", T::De(2017, 1, 1), true},
      {"SP", T::De(2017, 3, 1), false},
      {"BA", T::De(2017, 1, 1), false},
      {"sp", T::De(2017, 1, 1), false},  // exact letters
      // 2011-2012: from the third Sunday of October to Carnival Sunday + 7 days.
      {"RS", T::De(2011, 10, 15, 23, 59), false},
      {"RS", T::De(2011, 10, 16), true},
      {"SP", T::De(2012, 2, 19, 12), true},      // 19 Feb 2012 is Carnival Sunday
      {"SP", T::De(2012, 2, 25, 23, 30), true},  // the repeated hour reads as its first pass
      {"SP", T::De(2012, 2, 26), false},         // clocks went back to 23:00 at 00:00
      // 2016-2017 ends on the third Sunday of February.
      {"DF", T::De(2017, 2, 18, 23, 59), true},
      {"DF", T::De(2017, 2, 19), false},
      {"MS", T::De(2017, 10, 15), true},
      // The last period: 4 Nov 2018 to 17 Feb 2019.
      {"SP", T::De(2018, 10, 21), false},
      {"SP", T::De(2018, 11, 3, 23, 59), false},
      {"SP", T::De(2018, 11, 4), true},
      {"SP", T::De(2019, 1, 15), true},
      {"SP", T::De(2019, 2, 16, 23, 59), true},
      {"SP", T::De(2019, 2, 17), false},
      // The tz database knows what a fixed list of states did not: Tocantins kept daylight time in
      // 2012-2013, Acre was at -04:00 from 2008 to 2013.
      {"TO", T::De(2012, 12, 1), true},
      {"BA", T::De(2012, 1, 15), true},
      // Abolished since.
      {"SP", T::De(2019, 10, 20), false},
      {"SP", T::De(2019, 11, 10), false},
      {"SP", T::De(2026, 1, 15), false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(HorarioDeVeraoUF(c.uf, c.t), c.verao) << c.uf << " " << DataHoraBR(c.t);
}

// Restores the process-wide time-zone settings after each test.
class FusoGlobal : public ::testing::Test {
 protected:
  // Puts back what anterior_ captured when the fixture was built.
  void TearDown() override { DefinirTimeZoneConfGlobal(anterior_); }
  // Builds a fresh configuration and installs it whole; the manual text is set only when one is
  // given.
  static void Modo(TTimeZoneModoDeteccao modo, const std::string& manual = "") {
    TTimeZoneConf c;
    c.SetModoDeteccao(modo);
    if (!manual.empty()) c.SetTimeZoneStr(manual);
    DefinirTimeZoneConfGlobal(c);
  }

 private:
  // Captured at construction, before the test body changes the global settings.
  TTimeZoneConf anterior_ = TimeZoneConfGlobal();
};

TEST_F(FusoGlobal, FusoDaUFByMode) {
  // This -120 offset is what tzSistema mode reports.
  const TRelogioFixo relogio(T::De(2026, 1, 15, 10), -120);
  Modo(TTimeZoneModoDeteccao::tzSistema);
  EXPECT_EQ(FusoDaUF("SP", T::De(2026, 1, 15)), "-02:00");
  Modo(TTimeZoneModoDeteccao::tzManual, "+05:30");
  EXPECT_EQ(FusoDaUF("SP", T::De(2026, 1, 15)), "+05:30");

  // In tzDOX mode the clock is ignored and the offset comes from the state and date. An empty UF,
  // 90 or 91 counts as DF, and unknown letters give -03:00.
  Modo(TTimeZoneModoDeteccao::tzDOX);
  struct Caso {
    const char* uf;
    T t;
    const char* fuso;
  };
  const Caso casos[] = {
      {"SP", T::De(2026, 1, 15), "-03:00"},  // no daylight time any more
      {"SP", T::De(2017, 1, 1), "-02:00"},         {"SP", T::De(2012, 2, 25), "-02:00"},
      {"SP", T::De(2019, 1, 1), "-02:00"},         {"BA", T::De(2017, 1, 1), "-03:00"},
      {"MT", T::De(2017, 1, 1), "-03:00"},         {"MT", T::De(2017, 6, 1), "-04:00"},
      {"AM", T::De(2017, 1, 1), "-04:00"},         {"RO", T::De(2026, 1, 15), "-04:00"},
      {"AC", T::De(2017, 1, 1), "-05:00"},         {"AC", T::De(2010, 1, 1), "-04:00"},
      {"SP", T::De(2018, 11, 4, 0, 30), "-02:00"},  // a skipped half hour: the clock already moved
      {"TO", T::De(2012, 12, 1), "-02:00"},        {"", T::De(2017, 1, 1), "-02:00"},  // counts as DF
      {"91", T::De(2017, 1, 1), "-02:00"},         {"90", T::De(2026, 1, 15), "-03:00"},
      {"XX", T::De(2017, 1, 1), "-03:00"},
  };
  for (const auto& c : casos) EXPECT_EQ(FusoDaUF(c.uf, c.t), c.fuso) << c.uf << " " << DataHoraBR(c.t);
}

TEST(TimeZoneConf, ModeAndManualText) {
  const TRelogioFixo relogio(T::De(2026, 1, 15, 10), -180);
  TTimeZoneConf c;
  EXPECT_EQ(c.ModoDeteccao(), TTimeZoneModoDeteccao::tzSistema);
  EXPECT_EQ(c.TimeZoneStr(), "");
  c.SetTimeZoneStr("-04:00");  // dropped outside tzManual
  EXPECT_EQ(c.TimeZoneStr(), "");

  c.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  // Switching to tzManual with no text fills it from the system offset, here -180 minutes.
  EXPECT_EQ(c.TimeZoneStr(), "-03:00");  // filled from the system
  c.SetTimeZoneStr("+14:00");
  EXPECT_EQ(c.TimeZoneStr(), "+14:00");
  c.SetTimeZoneStr("  ");
  // A blank text is not stored; it falls back to the system offset.
  EXPECT_EQ(c.TimeZoneStr(), "-03:00");

  TTimeZoneConf copia;
  // Assign copies mode and text together.
  copia.Assign(c);
  EXPECT_EQ(copia.ModoDeteccao(), TTimeZoneModoDeteccao::tzManual);
  EXPECT_EQ(copia.TimeZoneStr(), "-03:00");

  c.SetModoDeteccao(TTimeZoneModoDeteccao::tzDOX);
  // Leaving tzManual clears the text.
  EXPECT_EQ(c.TimeZoneStr(), "");
}

TEST(TimeZoneConf, ManualTextValidation) {
  const std::string tamanho = "Tamanho de TimeZone deve ser 6. Ex: -03:00";
  const std::string sinal = "Primeiro caractere deve ser \"+,-\". Ex: -03:00";
  const std::string doisPontos = "Quarto caractere deve ser \":\". Ex: -03:00";
  const std::string hora = "Hora deve estar entre -11 a +14. Ex: -03:00";
  const std::string minuto = "Minuto deve estar entre 0 a 59. Ex: -03:00";
  struct Caso {
    std::string valor, erro;
  };
  // Each row breaks one rule, and the message names that rule. Hours accept -11 to +14, so -12:00
  // is refused while -11:00 and +14:00 pass.
  const Caso casos[] = {
      {"-3:00", tamanho}, {"-03:000", tamanho},   {" -03:00", tamanho},
      {"03:000", sinal},  {"-03-00", doisPontos}, {"+15:00", hora},
      {"-12:00", hora},   {"-ab:00", hora},       {"-0\xC3\xA9:00", hora},  // 6 characters, 7 bytes
      {"-03:60", minuto}, {"-03:5x", minuto},     {"+14:00", ""},
      {"-11:00", ""},     {"-00:59", ""},
  };
  for (const auto& c : casos) {
    TTimeZoneConf conf;
    conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    // A valid starting value, so the test can show that a refused text leaves it in place.
    conf.SetTimeZoneStr("-02:00");
    if (c.erro.empty()) {
      EXPECT_NO_THROW(conf.SetTimeZoneStr(c.valor)) << c.valor;
      EXPECT_EQ(conf.TimeZoneStr(), c.valor);
      continue;
    }
    try {
      conf.SetTimeZoneStr(c.valor);
      ADD_FAILURE() << "accepted " << c.valor;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.erro) << c.valor;
    }
    EXPECT_EQ(conf.TimeZoneStr(), "-02:00") << c.valor;  // the previous value stays
  }
}

TEST_F(FusoGlobal, ProcessWideInstanceIsCopiedWhole) {
  // Writers and readers race; every read must see a mode and text that belong together.
  const TRelogioFixo relogio(T::De(2026, 1, 15, 10));
  std::vector<std::thread> threads;
  // Two writers each alternate 2000 times between a manual mode with text and tzDOX without text.
  for (int k = 0; k < 2; ++k)
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        Modo(TTimeZoneModoDeteccao::tzManual, i % 2 ? "+01:00" : "-05:00");
        Modo(TTimeZoneModoDeteccao::tzDOX);
      }
    });
  bool coerente = true;
  threads.emplace_back([&] {
    for (int i = 0; i < 4000; ++i) {
      const TTimeZoneConf c = TimeZoneConfGlobal();
      const bool manual = c.ModoDeteccao() == TTimeZoneModoDeteccao::tzManual;
      // A manual mode with empty text, or another mode carrying text, would be a torn copy.
      if (manual == c.TimeZoneStr().empty()) coerente = false;
    }
  });
  for (auto& t : threads) t.join();
  EXPECT_TRUE(coerente);
}

}  // namespace
}  // namespace quorel
