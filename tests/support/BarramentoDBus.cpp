/*
 * Starts a session dbus-daemon with captured output and waits up to 10 s for its first line, the
 * bus address. A missing or empty line raises with the daemon's stderr text.
 */
#include "tests/support/BarramentoDBus.h"

#include <stdexcept>

namespace quorel::teste {

TBarramentoDBus::TBarramentoDBus()
    : FProcesso({.Argv = {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
                 .Saida = TDestinoSaida::dsCapturada,
                 .Erros = TDestinoSaida::dsCapturada}) {
  // The daemon prints its address once it listens.
  const std::optional<std::string> endereco = FProcesso.LerLinha(std::chrono::seconds(10));
  if (!endereco || endereco->empty())
    throw std::runtime_error("dbus-daemon não informou o endereço do barramento: " + FProcesso.Erros());
  FEndereco = *endereco;
}

}  // namespace quorel::teste
