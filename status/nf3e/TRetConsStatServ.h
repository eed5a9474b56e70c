#pragma once
// NF3e status reply (retConsStatServNF3e).

#include "status/nf3e/TConsStatServ.h"

namespace quorel::nf3e {

class TRetConsStatServ : public TRetConsStatServLeiaute {
 public:
  TRetConsStatServ() : TRetConsStatServLeiaute(kLeiauteStatus) {}
};

}  // namespace quorel::nf3e
