#include "status/mdfe/TConsStatServ.h"

namespace quorel::mdfe {

// Writes the MDF-e status request: tpAmb and xServ, with no cUF.
bool TConsStatServ::GerarXML() {
  AbrirRaiz("consStatServMDFe", "mdfe");
  wtpAmb("DP03");
  wxServ("DP04");
  return FecharRaiz("consStatServMDFe");
}

}  // namespace quorel::mdfe
