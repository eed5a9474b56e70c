// PKCS#12 loading over any bytes, with an empty password and a fixed one: a file that does not open
// raises ECertificadoInvalido or ESenhaCertificadoIncorreta; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "security/TArquivoPKCS12.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace quorel;
  const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);
  for (const std::string_view senha : {std::string_view(), std::string_view("1234")}) {
    try {
      AbrirPKCS12(bytes, senha, "fuzz.pfx");
    } catch (const ESenhaCertificadoIncorreta&) {
    } catch (const ECertificadoInvalido&) {
    }
  }
  return 0;
}
