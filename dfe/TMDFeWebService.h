#pragma once
// Base of every MDFe call object: binds the call to the MDFe configuration, the component's
// address table and its status value.

#include "dfe/TDFeWebServiceFamilia.h"
#include "dfe/TZeltMDFe.h"
#include "xml/Codigos.h"

namespace quorel {

class TMDFeWebService
    : public TDFeWebServiceFamilia<TZeltMDFe, TStatusZeltMDFe, TLayOutMDFe, TStatusZeltMDFe::stMDFeIdle> {
 public:
  explicit TMDFeWebService(TZeltMDFe& AOwner);

 protected:
  TConfiguracoesMDFe& FPConfiguracoesMDFe;
};

}  // namespace quorel
