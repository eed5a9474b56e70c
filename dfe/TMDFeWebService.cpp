/*
 * Starts the MDFe call base on the status-service layout and fixes the MDFe SOAP header and body
 * element names.
 */
#include "dfe/TMDFeWebService.h"

namespace quorel {

TMDFeWebService::TMDFeWebService(TZeltMDFe& AOwner)
    : TDFeWebServiceFamilia(AOwner, TLayOutMDFe::LayMDFeStatusServico),
      FPConfiguracoesMDFe(AOwner.Configuracoes()) {
  FPHeaderElement = "mdfeCabecMsg";
  FPBodyElement = "mdfeDadosMsg";
}

}  // namespace quorel
