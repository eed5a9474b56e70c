// The INI loader over any bytes: load, list, read every key, write back and load that again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/TMemIni.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace quorel;
  TMemIni ini;
  ini.Carregar(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
  for (const std::string& secao : ini.LerSecoes()) {
    for (const std::string& chave : ini.LerChaves(secao)) ini.LerString(secao, chave);
    ini.SecaoExiste(secao);
  }
  ini.LerString("NFe_SP_P", "NFeStatusServico_4.00");
  TMemIni copia;
  copia.Carregar(ini.Texto());
  return 0;
}
