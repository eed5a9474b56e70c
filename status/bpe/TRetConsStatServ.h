#pragma once
// BP-e status reply (retConsStatServBPe).

#include "status/bpe/TConsStatServ.h"

namespace quorel::bpe {

using TRetConsStatServ = TRetConsStatServDe<kLeiauteStatus>;

}  // namespace quorel::bpe
