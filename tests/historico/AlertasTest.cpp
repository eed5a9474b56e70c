// Alerts on a change of state: the comparison with its quiet period (an injected clock).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "historico/TAlertas.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel::historico {
namespace {

using namespace std::chrono_literals;
using TRelogio = std::chrono::steady_clock;

// Builds the record one check of NF-e in production would leave for the given UF. In operation is
// a success with cStat 107; otherwise it is a failure with cStat 108, so the two states differ in
// outcome, code and text.
TRegistroHistorico Estado(bool emOperacao, const char* uf = "SP") {
  TRegistroHistorico r;
  r.UF = uf, r.Familia = TFamiliaStatus::fsNFe, r.Ambiente = TdoxTipoAmbiente::taProducao;
  r.Desfecho = emOperacao ? TDesfecho::deSucesso : TDesfecho::deFalha;
  r.cStat = emOperacao ? 107 : 108;
  r.xMotivo = emOperacao ? "Serviço em Operação" : "Serviço Paralisado Momentaneamente";
  return r;
}

TEST(Alertas, OneAlertPerChangeAtMostOncePerQuietPeriodAndTheLastWordIsTold) {
  struct TPasso {
    int minuto;
    bool emOperacao;
    bool alerta;  // expected
  };
  struct TCaso {
    const char* nome;
    std::vector<TPasso> passos;
  };
  // Each step sets the clock to its minute, gives SP's state and says whether one alert is
  // expected. In the last case the return at minute 2 falls inside the quiet period after the
  // minute-1 alert, so it is held back and told once at minute 11, and minute 12 repeats nothing.
  const TCaso casos[] = {
      {"first state is the baseline", {{0, true, false}, {1, true, false}}},
      {"down then up, far apart", {{0, true, false}, {1, false, true}, {20, true, true}}},
      {"flapping within 10 minutes alerts once",
       {{0, true, false},
        {1, false, true},
        {2, true, false},
        {3, false, false},
        {4, true, false},
        {5, false, false}}},
      {"flapping that settles back: nothing more to tell",
       {{0, true, false}, {1, false, true}, {2, true, false}, {3, false, false}, {12, false, false}}},
      {"settled on the other state: told once the period ends",
       {{0, true, false},
        {1, false, true},
        {2, true, false},
        {10, true, false},
        {11, true, true},
        {12, true, false}}},
  };
  for (const TCaso& c : casos) {
    auto agora = TRelogio::time_point{};
    // A new TAlertas per case starts with no baseline. The clock lambda reads agora by reference,
    // so assigning agora before each Comparar is what moves time.
    TAlertas a(kSilencioAlertas, [&] { return agora; });
    for (const TPasso& p : c.passos) {
      agora = TRelogio::time_point{} + std::chrono::minutes(p.minuto);
      // MG stays in operation throughout, so it never changes state. Any alert can only be SP's,
      // which is why the first message's UF is checked.
      const auto m = a.Comparar({Estado(p.emOperacao), Estado(true, "MG")});
      EXPECT_EQ(m.size(), p.alerta ? 1u : 0u) << c.nome << ", minute " << p.minuto;
      if (!m.empty()) {
        EXPECT_EQ(m[0].UF, "SP") << c.nome;
        EXPECT_EQ(m[0].EmOperacao, p.emOperacao) << c.nome;
        EXPECT_EQ(NomeDesfecho(m[0].Desfecho), p.emOperacao ? "sucesso" : "falha") << c.nome;
        EXPECT_EQ(NomeDesfecho(m[0].DesfechoAnterior), p.emOperacao ? "falha" : "sucesso") << c.nome;
      }
    }
  }
}

}  // namespace
}  // namespace quorel::historico
