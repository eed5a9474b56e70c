#pragma once
// DC-e status request (consStatServDCe 1.00: tpAmb, cUF and xServ).

#include "status/TLeiauteStatus.h"

namespace quorel::dce {

inline constexpr TLeiauteStatus kLeiauteStatus{"consStatServDCe", "retConsStatServDCe", "dce", true};

using TConsStatServ = TConsStatServDe<kLeiauteStatus>;

}  // namespace quorel::dce
