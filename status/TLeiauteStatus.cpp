/*
 * Writes the shared one-root status request from the family layout's root, namespace and cUF
 * choice.
 */
#include "status/TLeiauteStatus.h"

namespace quorel {

bool TConsStatServLeiaute::GerarXML() {
  AbrirRaiz(FLeiaute.Raiz, FLeiaute.Familia);
  wtpAmb("FP03");
  if (FComCUF) wcUF("FP04");
  // Field ids follow position: with cUF at FP04, xServ moves to FP05; without it, xServ takes
  // FP04.
  wxServ(FComCUF ? "FP05" : "FP04");
  return FecharRaiz(FLeiaute.Raiz);
}

}  // namespace quorel
