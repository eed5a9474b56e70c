#pragma once
// NFCom status request (consStatServNFCom 1.00: tpAmb and xServ; the schema has no cUF).

#include "status/TLeiauteStatus.h"

namespace quorel::nfcom {

inline constexpr TLeiauteStatus kLeiauteStatus{"consStatServNFCom", "retConsStatServNFCom", "nfcom", false};

using TConsStatServ = TConsStatServDe<kLeiauteStatus>;

}  // namespace quorel::nfcom
