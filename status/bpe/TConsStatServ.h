#pragma once
// BP-e status request (consStatServBPe 1.00: tpAmb and xServ; the schema has no cUF).

#include "status/TLeiauteStatus.h"

namespace quorel::bpe {

inline constexpr TLeiauteStatus kLeiauteStatus{"consStatServBPe", "retConsStatServBPe", "bpe", false};

using TConsStatServ = TConsStatServDe<kLeiauteStatus>;

}  // namespace quorel::bpe
