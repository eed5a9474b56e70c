// Cost of one status request document written and one status reply document read.
#include <benchmark/benchmark.h>

#include "status/nfe/TConsStatServ.h"
#include "status/nfe/TRetConsStatServ.h"

namespace {

// A real NF-e 4.00 reply (SVRS), as cut out of the SOAP body.
constexpr const char* kRetorno =
    "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
    "<verAplic>SVRS202305251555</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo>"
    "<cUF>42</cUF><dhRecbto>2023-06-11T00:15:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>";

// Builds a fresh request each iteration, so construction is part of the cost.
void BM_GerarPedido(benchmark::State& state) {
  for (auto _ : state) {
    quorel::nfe::TConsStatServ pedido;
    pedido.SettpAmb(quorel::TdoxTipoAmbiente::taHomologacao);
    pedido.SetcUF(42);
    pedido.SetVersao("4.00");
    // Both the returned value and the generator's text buffer are passed to `DoNotOptimize`, so
    // neither the writing nor its output can be optimized away.
    benchmark::DoNotOptimize(pedido.GerarXML());
    benchmark::DoNotOptimize(pedido.Gerador().ArquivoFormatoXML().data());
  }
}
BENCHMARK(BM_GerarPedido);

void BM_LerRetorno(benchmark::State& state) {
  for (auto _ : state) {
    quorel::nfe::TRetConsStatServ retorno;
    // The same constant reply is loaded and parsed every iteration. Reading `cStat` afterwards
    // keeps the result in use.
    retorno.Leitor().SetArquivo(kRetorno);
    benchmark::DoNotOptimize(retorno.LerXml());
    benchmark::DoNotOptimize(retorno.cStat());
  }
}
BENCHMARK(BM_LerRetorno);

// One request written and one reply read in the same iteration, for comparison with the sum of the
// two separate benchmarks.
void BM_ParPedidoRetorno(benchmark::State& state) {
  for (auto _ : state) {
    quorel::nfe::TConsStatServ pedido;
    pedido.SetcUF(42);
    pedido.SetVersao("4.00");
    benchmark::DoNotOptimize(pedido.GerarXML());
    quorel::nfe::TRetConsStatServ retorno;
    retorno.Leitor().SetArquivo(kRetorno);
    benchmark::DoNotOptimize(retorno.LerXml());
  }
}
BENCHMARK(BM_ParPedidoRetorno);

}  // namespace

BENCHMARK_MAIN();
