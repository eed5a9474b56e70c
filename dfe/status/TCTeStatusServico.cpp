/*
 * Names the CT-e status SOAP service by layout version, and names the one reply wrapper its result
 * is read from.
 */
#include "dfe/status/TCTeStatusServico.h"

namespace quorel {

namespace {
constexpr std::string_view kResultado[] = {"cteStatusServicoCTResult"};
}

TCTeStatusServico::TCTeStatusServico(TZeltCTe& AOwner) : TStatusServicoFamilia(AOwner) {
  Clear();
}

void TCTeStatusServico::DefinirServicoEAction() {
  // Version 4.0 or above picks CTeStatusServicoV4, while 3.00 picks CteStatusServico.
  FPServico =
      GerarPrefixoServico() + (VersaoServicoNumero() >= 4.0 ? "CTeStatusServicoV4" : "CteStatusServico");
  FPSoapAction = FPServico + "/cteStatusServicoCT";
}

std::span<const std::string_view> TCTeStatusServico::NomesDoResultado() const {
  return kResultado;
}

}  // namespace quorel
