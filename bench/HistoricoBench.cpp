// The history's cost: appending a run (one UF: four checks; a panorama round: 108) to a real file in WAL
// mode, as a check does after its calls; and the report over a file of one million checks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "historico/ResumoHistorico.h"
#include "historico/TGravadorHistorico.h"

namespace {

namespace fs = std::filesystem;
using namespace quorel;
using namespace quorel::historico;

// These are the 27 UFs; a full round over them with the 4 families of kFamilias gives 27 × 4 = 108
// records.
constexpr const char* kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
constexpr TFamiliaStatus kFamilias[] = {TFamiliaStatus::fsNFe, TFamiliaStatus::fsCTe, TFamiliaStatus::fsNFCe,
                                        TFamiliaStatus::fsMDFe};

fs::path Pasta() {
  // The process id in the folder name keeps two benchmark runs from sharing the same files.
  const fs::path p = fs::temp_directory_path() / ("quorel-bench-historico-" + std::to_string(::getpid()));
  fs::create_directories(p);
  return p;
}

TRegistroHistorico Registro(const char* uf, TFamiliaStatus familia, std::int64_t momento, std::int64_t i) {
  TRegistroHistorico r;
  r.MomentoMs = momento, r.UF = uf, r.Familia = familia, r.Ambiente = TdoxTipoAmbiente::taProducao;
  r.Endpoint = "https://nfe.sefaz.sp.gov.br/ws/nfestatusservico4.asmx";
  // One index in 97 is recorded as a failure with cStat 108, for example i = 0, 97 and 194; the
  // others succeed with cStat 107.
  const bool ok = i % 97 != 0;
  r.Desfecho = ok ? TDesfecho::deSucesso : TDesfecho::deFalha;
  r.cStat = ok ? 107 : 108;
  r.xMotivo = ok ? "Serviço em Operação" : "Serviço Paralisado Momentaneamente (topo de SEFAZ)";
  // Durations spread over 80 to 979 ms; for example, i = 1 gives 80 + 37 = 117.
  r.tMed = 1, r.DuracaoMs = 80 + (i * 37) % 900,
  r.Camada = ok ? TCamadaFalha::cfNenhuma : TCamadaFalha::cfServico;
  r.SerieCertificado = "00A1B2C3D4E5F60718293A4B5C6D7E8F", r.Origem = TOrigemVerificacao::ovPanorama;
  return r;
}

std::vector<TRegistroHistorico> Rodada(std::size_t ufs, std::int64_t momento) {
  std::vector<TRegistroHistorico> v;
  for (std::size_t u = 0; u < ufs; ++u)
    for (TFamiliaStatus f : kFamilias)
      v.push_back(Registro(kUFs[u], f, momento, static_cast<std::int64_t>(v.size())));
  return v;
}

// One run appended as the front ends do (the recorder keeps its connection between runs).
void BM_GravarExecucao(benchmark::State& state) {
  const fs::path pasta = Pasta();
  const std::size_t ufs = static_cast<std::size_t>(state.range(0));
  // The error callback throws, so a failure inside the recorder ends the benchmark instead of
  // going unnoticed.
  TGravadorHistorico g(pasta / "gravar.sqlite", [](const std::string& m) { throw std::runtime_error(m); });
  // Each iteration advances the time by 300 000 ms (five minutes), so no two runs share a
  // timestamp.
  std::int64_t momento = 1'765'000'000'000;
  for (auto _ : state) {
    // Building the records is kept outside the timed part, so only Registrar is measured.
    state.PauseTiming();
    const auto v = Rodada(ufs, momento += 300'000);
    state.ResumeTiming();
    if (!g.Registrar(v)) state.SkipWithError("gravação falhou");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ufs * 4));
  // kIsRate combined with kInvert turns the check count into time per check.
  state.counters["ms_por_checagem"] =
      benchmark::Counter(static_cast<double>(state.iterations() * ufs * 4),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  fs::remove_all(pasta);
}
// Arg 1 is one UF (four checks) and Arg 27 is a panorama round (108 checks); real time is used
// because the work is mostly disk writes.
BENCHMARK(BM_GravarExecucao)->Arg(1)->Arg(27)->Unit(benchmark::kMillisecond)->UseRealTime();

// The report (every UF × family: availability, p50/p95, outages) over one million checks.
class TMilhao : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    // FArquivo is static, so the million-check file is built on the first SetUp only and shared by
    // both arguments.
    if (!FArquivo.empty()) return;
    FArquivo = Pasta() / "milhao.sqlite";
    THistorico h(FArquivo);
    std::vector<TRegistroHistorico> lote;
    std::int64_t momento = 1'765'000'000'000;
    // 1'000'000 / 108 + 1 = 9260 rounds, each of 108 records, gives 1 000 080 records, one minute
    // apart.
    for (int rodada = 0; rodada < 1'000'000 / 108 + 1; ++rodada) {
      auto v = Rodada(27, momento += 60'000);
      lote.insert(lote.end(), v.begin(), v.end());
      // Writing in batches of about 50 000 records (463 rounds) keeps memory bounded.
      if (lote.size() >= 50'000) h.Gravar(lote), lote.clear();
    }
    // This writes the last partial batch.
    h.Gravar(lote);
    // FAte is the last round's time, so the report's filter covers every record.
    FAte = momento;
  }
  static inline fs::path FArquivo;
  static inline std::int64_t FAte = 0;
};

BENCHMARK_DEFINE_F(TMilhao, BM_RelatorioMilhao)(benchmark::State& state) {
  THistorico h(FArquivo, true);
  TFiltroHistorico f;
  f.DesdeMs = 0, f.AteMs = FAte, f.Ambiente = TdoxTipoAmbiente::taProducao;
  // Arg 1 restricts the report to SP; Arg 0 covers every UF.
  if (state.range(0) == 1) f.UFs = {"SP"};
  std::size_t servicos = 0;
  for (auto _ : state) servicos = ResumirHistorico(h, f).size();
  state.counters["servicos"] = static_cast<double>(servicos);
}
BENCHMARK_REGISTER_F(TMilhao, BM_RelatorioMilhao)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The whole temporary folder is removed once, after every benchmark has run.
  if (!TMilhao::FArquivo.empty()) fs::remove_all(TMilhao::FArquivo.parent_path());
  return 0;
}
