#include "dfe/TNFeWebService.h"

namespace quorel {

TNFeWebService::TNFeWebService(TZeltNFe& AOwner)
    : TDFeWebServiceFamilia(AOwner, TLayOut::LayNfeStatusServico),
      FPConfiguracoesNFe(AOwner.Configuracoes()) {}

void TNFeWebService::InicializarServico() {
  TDFeWebServiceFamilia::InicializarServico();
  // Layout 4.00 dropped the SOAP header. Decided per call from the version the call sends, so a
  // version set after the component was built is honoured.
  FPHeaderElement = VersaoServicoNumero() >= 4.0 ? "" : "nfeCabecMsg";
}

}  // namespace quorel
