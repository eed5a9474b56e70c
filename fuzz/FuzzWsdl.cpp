// A status endpoint's reply to "?wsdl" over any bytes, read and held against the official facts as
// `servicos --verificar` does. What a WSDL is read to hold never goes beyond the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dfe/Wsdl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace quorel;
  const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
  const TWsdlLido w = LerWsdl(texto);
  if (!w.EhWsdl && (!w.Operacoes.empty() || !w.OperacoesSoap12.empty())) std::abort();
  if (w.TargetNamespace.size() > tamanho) std::abort();
  DiferencasWsdl(*FatosWsdlOficiais("NfeStatusServico", "4.00"), w);
  return 0;
}
