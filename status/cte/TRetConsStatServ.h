#pragma once
// CT-e status reply: retConsStatServCTe (4.00) or retConsStatServCte (3.00), whichever the
// server sent.

#include "status/TRetConsStatServDFe.h"

namespace quorel::cte {

class TRetConsStatServ : public TRetConsStatServDFe {
 public:
  bool LerXml() override { return LerRetorno({"retConsStatServCTe", "retConsStatServCte"}, true); }
};

}  // namespace quorel::cte
