// The report's figures over a history built here: availability, latency percentiles and outages.
#include <gtest/gtest.h>

#include "historico/ResumoHistorico.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel::historico {
namespace {

using teste::TPastaTemporaria;

// Builds a row for the summary. camada and xMotivo default to none and empty; an outage's reasons
// are built from these two fields.
TRegistroHistorico Linha(const char* uf, const char* familia, std::int64_t momento, const char* desfecho,
                         std::optional<std::int64_t> cstat, std::int64_t duracao,
                         const char* camada = "nenhuma", const char* xmotivo = "") {
  TRegistroHistorico r;
  r.MomentoMs = momento, r.UF = uf, r.Familia = *FamiliaDoNome(familia);
  r.Ambiente = TdoxTipoAmbiente::taProducao, r.Desfecho = *DesfechoDoNome(desfecho), r.cStat = cstat;
  r.DuracaoMs = duracao, r.Camada = *CamadaDoNome(camada), r.xMotivo = xmotivo;
  r.Origem = TOrigemVerificacao::ovLinha;
  return r;
}

class ResumoHistorico : public ::testing::Test {
 protected:
  ResumoHistorico() : FHistorico(FPasta.Caminho() / "h.sqlite") {
    std::vector<TRegistroHistorico> v;
    // SP NF-e: ten checks a second apart, 100..1000 ms; the 4th and 5th answered 108.
    for (int i = 1; i <= 10; ++i) {
      const bool parado = i == 4 || i == 5;
      v.push_back(Linha("SP", "NFe", 1000 * i, parado ? "falha" : "sucesso", parado ? 108 : 107, 100 * i,
                        parado ? "cstat" : "nenhuma",
                        parado ? "Serviço Paralisado Momentaneamente" : "Serviço em Operação"));
    }
    // MG CT-e: in operation, then a TLS failure (no reply), then offline (no call): still down.
    v.push_back(Linha("MG", "CTe", 1000, "sucesso", 107, 100));
    v.push_back(Linha("MG", "CTe", 2000, "erro", std::nullopt, 5000, "tls", "handshake"));
    v.push_back(Linha("MG", "CTe", 3000, "contingencia", std::nullopt, 0));
    // AC NFC-e: the table serves none; such rows count nowhere.
    v.push_back(Linha("AC", "NFCe", 1000, "nao-atendida", std::nullopt, 0));
    FHistorico.Gravar(v);
  }

  const TResumoServico& De(const std::vector<TResumoServico>& v, const std::string& uf) {
    for (const auto& r : v)
      if (r.UF == uf) return r;
    throw std::runtime_error("sem resumo de " + uf);
  }

  // FPasta is declared before FHistorico, and members are built in declaration order, so the
  // folder exists before the history file is opened inside it.
  TPastaTemporaria FPasta;
  THistorico FHistorico;
};

TEST_F(ResumoHistorico, AvailabilityPercentilesAndOutagesPerUfAndFamily) {
  const auto v = ResumirHistorico(FHistorico, {});
  ASSERT_EQ(v.size(), 2u) << "a UF without the service has no summary";
  // MG sorts before SP. AC, whose only row is unserved, yields no summary.
  EXPECT_EQ(v[0].UF, "MG") << "ordered by UF";

  const TResumoServico& sp = De(v, "SP");
  EXPECT_EQ(sp.Familia, TFamiliaStatus::fsNFe);
  EXPECT_EQ(sp.Checagens, 10);
  EXPECT_EQ(sp.EmOperacao, 8);
  EXPECT_DOUBLE_EQ(sp.Disponibilidade, 0.8);
  // Nearest rank over SP's ten sorted durations of 100..1000 ms: p50 takes rank ceil(0.5×10) = 5,
  // which is 500 ms, and p95 takes rank ceil(9.5) = 10, which is 1000 ms. The outage covers the
  // 4th and 5th checks and is over because the 6th succeeded.
  EXPECT_EQ(sp.P50Ms, 500);
  EXPECT_EQ(sp.P95Ms, 1000);
  ASSERT_EQ(sp.Quedas.size(), 1u);
  EXPECT_EQ(sp.Quedas[0].InicioMs, 4000);
  EXPECT_EQ(sp.Quedas[0].FimMs, 5000);
  EXPECT_EQ(sp.Quedas[0].Checagens, 2);
  EXPECT_FALSE(sp.Quedas[0].EmAndamento);
  EXPECT_EQ(sp.Quedas[0].Motivos, std::vector<std::string>{"cStat 108: Serviço Paralisado Momentaneamente"});

  const TResumoServico& mg = De(v, "MG");
  EXPECT_EQ(mg.Checagens, 3);
  EXPECT_EQ(mg.Chamadas, 2) << "no call was made offline";
  // The two calls lasted 100 and 5000 ms, so the median is the faster one and p95 the slower.
  EXPECT_EQ(mg.P50Ms, 100);
  EXPECT_EQ(mg.P95Ms, 5000);
  ASSERT_EQ(mg.Quedas.size(), 1u);
  // MG's last row is still down, so its outage stays open from the TLS failure at 2000. The
  // contingency row adds its own reason, with no cStat or text.
  EXPECT_TRUE(mg.Quedas[0].EmAndamento);
  EXPECT_EQ(mg.Quedas[0].InicioMs, 2000);
  EXPECT_EQ(mg.Quedas[0].Motivos, (std::vector<std::string>{"tls: handshake", "contingencia"}));
}

TEST_F(ResumoHistorico, WindowAndFiltersNarrowTheFigures) {
  struct TCaso {
    const char* nome;
    TFiltroHistorico filtro;
    std::size_t resumos;
    std::int64_t checagensSP;  // -1: SP absent
    std::int64_t inicioQuedaSP;
  };
  // From 4500 only SP's checks at 5000..10000 remain, six of them, and the outage is seen starting
  // at the first one inside, 5000. Up to 3500 leaves three SP successes plus MG's rows, so two
  // summaries. Only MG has a CT-e row, and nothing was written for homologation.
  const TCaso casos[] = {
      {"desde 4500: the outage starts inside the window", {.DesdeMs = 4500}, 1, 6, 5000},
      {"ate 3500: no outage yet in SP", {.AteMs = 3500}, 2, 3, -1},
      {"only CTe", {.Familias = {TFamiliaStatus::fsCTe}}, 1, -1, -1},
      {"only SP", {.UFs = {"SP"}}, 1, 10, 4000},
      {"homologation has nothing", {.Ambiente = TdoxTipoAmbiente::taHomologacao}, 0, -1, -1},
  };
  for (const TCaso& c : casos) {
    const auto v = ResumirHistorico(FHistorico, c.filtro);
    EXPECT_EQ(v.size(), c.resumos) << c.nome;
    const TResumoServico* sp = nullptr;
    for (const auto& r : v)
      if (r.UF == "SP") sp = &r;
    if (c.checagensSP < 0) {
      EXPECT_EQ(sp, nullptr) << c.nome;
      continue;
    }
    ASSERT_NE(sp, nullptr) << c.nome;
    EXPECT_EQ(sp->Checagens, c.checagensSP) << c.nome;
    if (c.inicioQuedaSP < 0) {
      EXPECT_TRUE(sp->Quedas.empty()) << c.nome;
    } else {
      ASSERT_FALSE(sp->Quedas.empty()) << c.nome;
      EXPECT_EQ(sp->Quedas[0].InicioMs, c.inicioQuedaSP) << c.nome;
    }
  }
}

// Nearest rank is the value at 1-based rank ceil(p×n) of the sorted values, and 0 when there are
// none. Four values at 0.5 give rank 2, which is 20; twenty values at 0.95 give rank 19.
TEST(Percentil, NearestRank) {
  struct TCaso {
    const char* nome;
    std::vector<std::int64_t> valores;
    double p;
    std::int64_t esperado;
  };
  const TCaso casos[] = {
      {"none", {}, 0.5, 0},
      {"one", {7}, 0.95, 7},
      {"median of four takes the second", {40, 10, 30, 20}, 0.5, 20},
      {"p95 of twenty is the nineteenth",
       {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
       0.95,
       19},
      {"p100 is the largest", {3, 9, 1}, 1.0, 9},
  };
  for (TCaso c : casos) EXPECT_EQ(Percentil(c.valores, c.p), c.esperado) << c.nome;
}

}  // namespace
}  // namespace quorel::historico
