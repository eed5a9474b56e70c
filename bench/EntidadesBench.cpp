// Entity decoding must stay linear in the size of a reply: a hostile server may send up to the
// reply cap (16 MB) of character references, and the call has only its time-out to finish.
#include <benchmark/benchmark.h>

#include <string>

#include "status/nfe/TRetConsStatServ.h"
#include "xml/TextoXml.h"

namespace {

std::string Referencias(std::int64_t n) {
  std::string s;
  s.reserve(static_cast<std::size_t>(n) * 8);
  for (std::int64_t i = 0; i < n; ++i) s += (i % 2 == 0) ? "&#x41;" : "&#x20AC;";
  return s;
}

void BM_DecodificarEntidades(benchmark::State& state) {
  const std::string texto = Referencias(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(quorel::DecodificarEntidades(texto));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(texto.size()));
}
BENCHMARK(BM_DecodificarEntidades)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

// The whole reply read as a status call reads it: 100 000 references in xMotivo (about 700 KB).
void BM_LerRetornoComReferencias(benchmark::State& state) {
  const std::string retorno =
      "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
      "<verAplic>SVRS</verAplic><cStat>107</cStat><xMotivo>" +
      Referencias(state.range(0)) +
      "</xMotivo><cUF>42</cUF><dhRecbto>2023-06-11T00:15:00-03:00</dhRecbto>"
      "<tMed>1</tMed></retConsStatServ>";
  for (auto _ : state) {
    quorel::nfe::TRetConsStatServ r;
    r.Leitor().SetArquivo(quorel::TratarEntidades(retorno, true));
    benchmark::DoNotOptimize(r.LerXml());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LerRetornoComReferencias)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
