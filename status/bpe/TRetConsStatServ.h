#pragma once
// BP-e status reply (retConsStatServBPe).

#include "status/bpe/TConsStatServ.h"

namespace quorel::bpe {

class TRetConsStatServ : public TRetConsStatServLeiaute {
 public:
  TRetConsStatServ() : TRetConsStatServLeiaute(kLeiauteStatus) {}
};

}  // namespace quorel::bpe
