#include "dfe/TCTeWebService.h"

namespace quorel {

TCTeWebService::TCTeWebService(TZeltCTe& AOwner)
    : TDFeWebServiceFamilia(AOwner, TLayOutCTe::LayCTeStatusServico),
      FPConfiguracoesCTe(AOwner.Configuracoes()) {
  FPHeaderElement = "cteCabecMsg";
  FPBodyElement = "cteDadosMsg";
}

void TCTeWebService::InicializarServico() {
  TDFeWebServiceFamilia::InicializarServico();
  // Layout 4.00 dropped the SOAP header; the UF and version travel in the document.
  FPHeaderElement = VersaoServicoNumero() >= 4.0 ? "" : "cteCabecMsg";
}

}  // namespace quorel
