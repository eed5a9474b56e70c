/*
 * Writes the CT-e status request, choosing the root name and whether cUF appears from the numeric
 * layout version.
 */
#include "status/cte/TConsStatServ.h"

#include "xml/Texto.h"

namespace quorel::cte {

bool TConsStatServ::GerarXML() {
  // "4.00" reads as 4.0 and takes this branch; "3.00" falls to the layout below.
  if (TextoParaReal(Versao(), 0) >= 4.0) {
    AbrirRaiz("consStatServCTe", "cte");
    wtpAmb("FP03");
    wcUF("FP04");
    wxServ("FP05");
    return FecharRaiz("consStatServCTe");
  }
  AbrirRaiz("consStatServCte", "cte");
  wtpAmb("FP03");
  wxServ("FP04");
  return FecharRaiz("consStatServCte");
}

}  // namespace quorel::cte
