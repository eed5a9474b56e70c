#pragma once
// DC-e status reply (retConsStatServDCe).

#include "status/dce/TConsStatServ.h"

namespace quorel::dce {

class TRetConsStatServ : public TRetConsStatServLeiaute {
 public:
  TRetConsStatServ() : TRetConsStatServLeiaute(kLeiauteStatus) {}
};

}  // namespace quorel::dce
