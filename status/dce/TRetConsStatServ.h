#pragma once
// DC-e status reply (retConsStatServDCe).

#include "status/dce/TConsStatServ.h"

namespace quorel::dce {

using TRetConsStatServ = TRetConsStatServDe<kLeiauteStatus>;

}  // namespace quorel::dce
