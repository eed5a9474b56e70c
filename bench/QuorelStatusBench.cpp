// quorel-status's runs against the local simulator answering every request after 100 ms.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/Demonstracao.h"
#include "cli/Panorama.h"
#include "cli/Preparacao.h"
#include "dfe/TConfiguracoes.h"
#include "tests/support/SimuladorSefaz.h"
#include "verificacao/TChamadaStatus.h"
#include "verificacao/TVerificacao.h"

namespace {

using namespace quorel;
using namespace quorel::cli;
namespace fs = std::filesystem;

struct TAmbiente {
  // Every simulator reply is delayed 100 ms, so the timings measure how calls overlap rather than
  // the server's own speed.
  teste::TSimuladorSefaz Sim{{.Regras = {"atraso=100"}, .LimiteSegundos = 600}};
  fs::path Pasta = fs::temp_directory_path() / "quorel-bench-status";
  TOpcoesLinha Opcoes;

  // Writes the services file pointing at the simulator's port, plus the password file that the
  // options refer to.
  TAmbiente() {
    fs::create_directories(Pasta);
    std::ofstream(Pasta / "servicos.ini") << IniApontandoPara(Sim.Porta());
    std::ofstream(Pasta / "senha") << "senha123\n";
    Opcoes.ArquivoPFX = teste::TSimuladorSefaz::PastaPki() + "/client-aes.pfx";
    Opcoes.SenhaArquivo = (Pasta / "senha").string();
    Opcoes.IniServicos = (Pasta / "servicos.ini").string();
    Opcoes.PastaLogs = (Pasta / "Logs").string();
    Opcoes.Sonda = "127.0.0.1:" + std::to_string(Sim.Porta());
    ::setenv("QUOREL_PKCS11_MODULE", "", 1);
    ::setenv("XDG_DATA_HOME", (Pasta / "dados").c_str(), 1);  // the runs' history stays here
  }
};

// A function-local static, so the simulator and folder are built once, on first use by whichever
// benchmark runs first, and then shared by all of them.
TAmbiente& Ambiente() {
  static TAmbiente a;
  return a;
}

void PicoMemoria(benchmark::State& st) {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  // On Linux `ru_maxrss` is in kilobytes, so 1024 gives MB. It is the peak for the whole process,
  // including earlier benchmarks.
  st.counters["pico_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

// One status call of one family (the certificate already loaded).
void BM_ChamadaUnica(benchmark::State& st) {
  // `st.range(0)` runs over 0–3 through `DenseRange(0, 3)` and indexes `Familias()`.
  const TFamiliaStatus f = Familias()[static_cast<std::size_t>(st.range(0))].Valor;
  TComponentesVerificacao c;
  // Preparation and UF choice stay outside the timed loop, so each iteration is one status call.
  Aplicar(c, Ambiente().Opcoes, Preparar(Ambiente().Opcoes));
  c.Componente(f).Configuracoes().WebServices().SetUF("SP");
  for (auto _ : st) {
    auto r = ExecutarStatusServico(c, f);
    if (!r.EmOperacao) st.SkipWithError(r.TextoErro.c_str());
  }
  st.SetLabel(std::string(NomeFamilia(f)));
}
BENCHMARK(BM_ChamadaUnica)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole one-UF verification: probe, certificate, four families.
void BM_UmaUF(benchmark::State& st) {
  TComponentesVerificacao c;
  const TPreparo p = Preparar(Ambiente().Opcoes);
  Aplicar(c, Ambiente().Opcoes, p);
  TVerificacao v(c, TSondaInternet(Ambiente().Opcoes.Sonda));
  TOpcoesVerificacao o;
  o.UF = "SP";
  // `Arg(1)` times the four families called concurrently, `Arg(0)` one after another.
  o.Concorrente = st.range(0) != 0;
  for (auto _ : st) {
    if (!v.Executar(p.Certificado, o).Concluida) st.SkipWithError("verificação não concluída");
  }
  st.SetLabel(o.Concorrente ? "concorrente" : "sequencial");
}
BENCHMARK(BM_UmaUF)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 27-UF panorama, four families: bound 8, and one call at a time.
void BM_Panorama(benchmark::State& st) {
  TOpcoesLinha o = Ambiente().Opcoes;
  o.TodasUFs = true;
  o.Concorrencia = static_cast<unsigned>(st.range(0));
  for (auto _ : st) {
    // The panorama and its preparation are rebuilt inside the loop, so each iteration includes
    // reading the certificate.
    TPanorama p(OpcoesPanorama(o, Preparar(o)));
    const auto& r = p.Rodar();
    if (CodigoSaidaPanorama(r, o) != 0) st.SkipWithError("panorama com falhas");
    st.counters["endpoints"] = static_cast<double>(r.Endpoints.size());
  }
  PicoMemoria(st);
}
// Fixed at 3 iterations, since each one is a full 27-UF, four-family panorama against 100 ms
// replies.
BENCHMARK(BM_Panorama)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
