#include "status/nfe/TConsStatServ.h"

namespace quorel::nfe {

// Writes the NF-e and NFC-e request: tpAmb, cUF, then xServ.
bool TConsStatServ::GerarXML() {
  AbrirRaiz("consStatServ", "nfe");
  wtpAmb("FP03");
  wcUF("FP04");
  wxServ("FP05");
  return FecharRaiz("consStatServ");
}

}  // namespace quorel::nfe
