#pragma once
// The configured back end: TDFeCapicom's certificate side unchanged, with the SOAP transport for posts.

#include "security/TDFeCapicom.h"

namespace quorel {

class TDFeCapicomSoap : public TDFeCapicom {
 public:
  using TDFeCapicom::TDFeCapicom;
};

}  // namespace quorel
