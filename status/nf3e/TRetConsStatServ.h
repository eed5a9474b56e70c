#pragma once
// NF3e status reply (retConsStatServNF3e).

#include "status/nf3e/TConsStatServ.h"

namespace quorel::nf3e {

using TRetConsStatServ = TRetConsStatServDe<kLeiauteStatus>;

}  // namespace quorel::nf3e
