// One family's status reply reader over any bytes, read as a status call reads a reply: entities
// restored, then the reply document. Built once per family (QUOREL_FAMILIA_FUZZ). A cStat that is
// read is always 3 or 4 digits as sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "status/cte/TRetConsStatServ.h"
#include "status/mdfe/TRetConsStatServ.h"
#include "status/nfcom/TRetConsStatServ.h"
#include "status/nfe/TRetConsStatServ.h"
#include "xml/TextoXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace quorel;
  const std::string resposta(reinterpret_cast<const char*>(dados), tamanho);
  QUOREL_FAMILIA_FUZZ::TRetConsStatServ retorno;
  retorno.Leitor().SetArquivo(TratarEntidades(resposta, true));
  if (retorno.LerXml() && retorno.cStat() != 0 && (retorno.cStat() < 0 || retorno.cStat() > 9999))
    std::abort();
  ConteudoDoElemento(resposta, "nfeResultMsg");
  return 0;
}
