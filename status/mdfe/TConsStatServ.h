#pragma once
// MDF-e status request (consStatServMDFe, no cUF).

#include "status/TConsStatServDFe.h"

namespace quorel::mdfe {

class TConsStatServ : public TConsStatServDFe {
 public:
  bool GerarXML() override;
};

}  // namespace quorel::mdfe
