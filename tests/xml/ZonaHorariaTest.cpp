// The TZif reader over hand-built files: a rule that exists only in a zone's footer (how a new decree
// arrives with a tzdata update), transitions, and files that must be refused rather than half read.
#include "xml/ZonaHoraria.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quorel {
namespace {

using namespace std::chrono;

std::int64_t Utc(int a, unsigned m, unsigned d, int h = 0) {
  return (sys_days{year{a} / m / d}.time_since_epoch().count()) * 86400 + h * 3600;
}

void Num(std::string& s, std::uint64_t v, int largura) {
  for (int i = largura - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

struct TTipo {
  int Segundos;
  bool Verao;
};

// A version-2 TZif file: the 32-bit block and the 64-bit block hold the same data.
std::string Tzif(const std::vector<std::int64_t>& transicoes, const std::vector<std::uint8_t>& tipoApos,
                 const std::vector<TTipo>& tipos, const std::string& rodape) {
  std::string s;
  for (int largura : {4, 8}) {
    s += "TZif2";
    s.append(15, '\0');
    for (std::uint64_t n : {std::uint64_t{0}, std::uint64_t{0}, std::uint64_t{0},
                            std::uint64_t{transicoes.size()}, std::uint64_t{tipos.size()}, std::uint64_t{4}})
      Num(s, n, 4);
    for (std::int64_t t : transicoes) Num(s, static_cast<std::uint64_t>(t), largura);
    for (std::uint8_t t : tipoApos) s += static_cast<char>(t);
    for (const TTipo& t : tipos) {
      Num(s, static_cast<std::uint32_t>(t.Segundos), 4);
      s += static_cast<char>(t.Verao);
      s += '\0';
    }
    s.append("-03", 4);
  }
  return s + "\n" + rodape + "\n";
}

TEST(ZonaHoraria, ARuleOnlyInTheFooterIsFollowed) {
  // A decree bringing daylight time back from 2030, as zic writes it with no explicit transitions.
  const auto z = TZonaHoraria::Ler(Tzif({}, {}, {{-10800, false}}, "<-03>3<-02>,M11.1.0/0,M2.3.0/0"));
  ASSERT_TRUE(z);
  struct Caso {
    const char* nome;
    std::int64_t utc;
    TDeslocamentoZona esperado;
  };
  const Caso casos[] = {
      {"January", Utc(2031, 1, 15, 12), {-120, true}},
      {"June", Utc(2031, 6, 15, 12), {-180, false}},
      // 2 Nov 2031 is the first Sunday of November: 00:00 standard = 03:00 UTC.
      {"just before the start", Utc(2031, 11, 2, 3) - 1, {-180, false}},
      {"the start", Utc(2031, 11, 2, 3), {-120, true}},
      // 15 Feb 2032 is the third Sunday of February: 00:00 daylight = 02:00 UTC.
      {"just before the end", Utc(2032, 2, 15, 2) - 1, {-120, true}},
      {"the end", Utc(2032, 2, 15, 2), {-180, false}},
  };
  for (const auto& c : casos) EXPECT_EQ(z->EmUTC(c.utc), c.esperado) << c.nome;
  // Local 00:30 on the start day never happened: read as the clock already moved.
  EXPECT_EQ(z->EmLocal(Utc(2031, 11, 2) + 1800), (TDeslocamentoZona{-120, true}));
  // Local 23:30 before the end happened twice: read as its first pass.
  EXPECT_EQ(z->EmLocal(Utc(2032, 2, 14, 23) + 1800), (TDeslocamentoZona{-120, true}));
}

TEST(ZonaHoraria, TransitionsThenTheFooter) {
  const std::int64_t t1 = Utc(2018, 11, 4, 3), t2 = Utc(2019, 2, 17, 2);
  const auto z = TZonaHoraria::Ler(Tzif({t1, t2}, {1, 0}, {{-10800, false}, {-7200, true}}, "<-03>3"));
  ASSERT_TRUE(z);
  EXPECT_EQ(z->EmUTC(t1 - 1), (TDeslocamentoZona{-180, false}));
  EXPECT_EQ(z->EmUTC(t1), (TDeslocamentoZona{-120, true}));
  EXPECT_EQ(z->EmUTC(t2), (TDeslocamentoZona{-180, false}));
  EXPECT_EQ(z->EmUTC(Utc(2040, 1, 1)), (TDeslocamentoZona{-180, false}));
}

TEST(ZonaHoraria, RefusesWhatIsNotAZone) {
  const std::string boa = Tzif({100}, {0}, {{-10800, false}}, "<-03>3");
  ASSERT_TRUE(TZonaHoraria::Ler(boa));
  struct Caso {
    const char* nome;
    std::string bytes;
  };
  const Caso casos[] = {
      {"empty", ""},
      {"another magic", "TZiX" + boa.substr(4)},
      {"cut in the 64-bit block", boa.substr(0, boa.size() - 20)},
      {"type index past the types", Tzif({100}, {1}, {{-10800, false}}, "<-03>3")},
      {"transitions out of order", Tzif({200, 100}, {0, 0}, {{-10800, false}}, "<-03>3")},
      {"no type", Tzif({}, {}, {}, "<-03>3")},
      {"an offset beyond a day", Tzif({}, {}, {{100000, false}}, "<-03>3")},
      {"footer without its newline", boa.substr(0, boa.size() - 1)},
      {"daylight time without a rule", Tzif({}, {}, {{-10800, false}}, "<-03>3<-02>")},
      {"a rule's month 13", Tzif({}, {}, {{-10800, false}}, "<-03>3<-02>,M13.1.0,M2.3.0")},
  };
  for (const auto& c : casos) EXPECT_FALSE(TZonaHoraria::Ler(c.bytes)) << c.nome;
  for (const char* nome : {"", "/etc/passwd", "../../etc/passwd", "America/../../etc/passwd"})
    EXPECT_FALSE(TZonaHoraria::Carregar(nome)) << nome;
}

}  // namespace
}  // namespace quorel
