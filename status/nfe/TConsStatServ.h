#pragma once
// NF-e and NFC-e status request (consStatServ): the same document for every layout version and
// both models; only the versao attribute changes.

#include "status/TConsStatServDFe.h"

namespace quorel::nfe {

class TConsStatServ : public TConsStatServDFe {
 public:
  bool GerarXML() override;
};

}  // namespace quorel::nfe
