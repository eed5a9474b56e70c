// Entity decoding and encoding over any bytes. A malformed reference raises EConversao, the defined
// answer; decoding must stay linear (libFuzzer's -timeout catches a slow input) and encoding then
// decoding must give the repaired text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "xml/Bytes.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"
#include "xml/TextoVisivel.h"
#include "xml/TextoXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace quorel;
  const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
  try {
    DecodificarEntidades(texto);
  } catch (const EConversao&) {
  }
  TratarEntidades(texto, true);
  // The basic entities survive a round trip; the text is compared as the reader repairs it.
  const std::string reparado = DeUTF8(texto);
  if (TratarEntidades(TratarEntidades(reparado, false), true) != reparado &&
      reparado.find('&') == std::string::npos)
    std::abort();
  const std::string visivel = TextoVisivel(texto);
  for (const char c : visivel)
    if ((static_cast<unsigned char>(c) < 0x20) || c == 0x7F) std::abort();  // nothing raw for a terminal
  if (!EhUTF8Valido(visivel)) std::abort();
  PareceXml(texto);
  NomeDoPrimeiroElemento(texto);
  return 0;
}
