#pragma once
// NF-e and NFC-e status reply (retConsStatServ).

#include "status/TRetConsStatServDFe.h"

namespace quorel::nfe {

class TRetConsStatServ : public TRetConsStatServDFe {
 public:
  bool LerXml() override { return LerRetorno({"retConsStatServ"}, false); }
};

}  // namespace quorel::nfe
