#pragma once
// NFCom status reply (retConsStatServNFCom).

#include "status/nfcom/TConsStatServ.h"

namespace quorel::nfcom {

class TRetConsStatServ : public TRetConsStatServLeiaute {
 public:
  TRetConsStatServ() : TRetConsStatServLeiaute(kLeiauteStatus) {}
};

}  // namespace quorel::nfcom
