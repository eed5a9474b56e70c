#pragma once
// CT-e status request. Layout 4.00 and later: consStatServCTe with cUF; earlier layouts:
// consStatServCte without cUF (the UF then travels only in the SOAP header). Chosen by Versao.

#include "status/TConsStatServDFe.h"

namespace quorel::cte {

class TConsStatServ : public TConsStatServDFe {
 public:
  bool GerarXML() override;
};

}  // namespace quorel::cte
