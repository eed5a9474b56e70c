#pragma once
// MDF-e status reply (retConsStatServMDFe).

#include "status/TRetConsStatServDFe.h"

namespace quorel::mdfe {

class TRetConsStatServ : public TRetConsStatServDFe {
 public:
  bool LerXml() override { return LerRetorno({"retConsStatServMDFe"}, true); }
};

}  // namespace quorel::mdfe
