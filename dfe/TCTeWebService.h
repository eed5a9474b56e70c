#pragma once
// Base of every CTe call object: binds the call to the CTe configuration, the component's
// address table and its status value.

#include "dfe/TDFeWebServiceFamilia.h"
#include "dfe/TZeltCTe.h"
#include "xml/Codigos.h"

namespace quorel {

class TCTeWebService
    : public TDFeWebServiceFamilia<TZeltCTe, TStatusZeltCTe, TLayOutCTe, TStatusZeltCTe::stCTeIdle> {
 public:
  explicit TCTeWebService(TZeltCTe& AOwner);

 protected:
  void InicializarServico() override;

  TConfiguracoesCTe& FPConfiguracoesCTe;
};

}  // namespace quorel
