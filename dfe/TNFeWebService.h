#pragma once
// Base of every NFe call object: binds the call to the NFe configuration, the component's
// address table and its status value.

#include "dfe/TDFeWebServiceFamilia.h"
#include "dfe/TZeltNFe.h"
#include "xml/Codigos.h"

namespace quorel {

class TNFeWebService
    : public TDFeWebServiceFamilia<TZeltNFe, TStatusZeltNFe, TLayOut, TStatusZeltNFe::stIdle> {
 public:
  explicit TNFeWebService(TZeltNFe& AOwner);

 protected:
  void InicializarServico() override;

  TConfiguracoesNFe& FPConfiguracoesNFe;
};

}  // namespace quorel
