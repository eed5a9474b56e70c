/*
 * Names the MDF-e status SOAP service and action, which are the same for every layout version, and
 * the one reply wrapper its result is read from.
 */
#include "dfe/status/TMDFeStatusServico.h"

namespace quorel {

namespace {
constexpr std::string_view kResultado[] = {"mdfeStatusServicoMDFResult"};
}

TMDFeStatusServico::TMDFeStatusServico(TZeltMDFe& AOwner) : TStatusServicoFamilia(AOwner) {
  // Clear sets the status, layout and file names and resets the fields, so they are ready before
  // the first call.
  Clear();
}

void TMDFeStatusServico::DefinirServicoEAction() {
  FPServico = GerarPrefixoServico() + "MDFeStatusServico";
  FPSoapAction = FPServico + "/mdfeStatusServicoMDF";
}

std::span<const std::string_view> TMDFeStatusServico::NomesDoResultado() const {
  return kResultado;
}

}  // namespace quorel
