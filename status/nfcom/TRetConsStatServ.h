#pragma once
// NFCom status reply (retConsStatServNFCom).

#include "status/nfcom/TConsStatServ.h"

namespace quorel::nfcom {

using TRetConsStatServ = TRetConsStatServDe<kLeiauteStatus>;

}  // namespace quorel::nfcom
