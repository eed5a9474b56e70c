#pragma once
// NF3e status request (consStatServNF3e 1.00: tpAmb and xServ; the schema has no cUF).

#include "status/TLeiauteStatus.h"

namespace quorel::nf3e {

inline constexpr TLeiauteStatus kLeiauteStatus{"consStatServNF3e", "retConsStatServNF3e", "nf3e", false};

using TConsStatServ = TConsStatServDe<kLeiauteStatus>;

}  // namespace quorel::nf3e
