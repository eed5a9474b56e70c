#pragma once
// DC-e status request (consStatServDCe 1.00: tpAmb, cUF and xServ).

#include "status/TLeiauteStatus.h"

namespace quorel::dce {

inline constexpr TLeiauteStatus kLeiauteStatus{"consStatServDCe", "retConsStatServDCe", "dce", true};

class TConsStatServ : public TConsStatServLeiaute {
 public:
  static constexpr const TLeiauteStatus& kLeiaute = kLeiauteStatus;
  TConsStatServ() : TConsStatServLeiaute(kLeiauteStatus) {}
};

}  // namespace quorel::dce
