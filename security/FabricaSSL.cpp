/*
 * Maps the chosen SSL library to a back-end object bound to its facade.
 */
#include "security/FabricaSSL.h"

#include "security/TDFeCapicom.h"
#include "security/TDFeCapicomSoap.h"
#include "security/TDFeSSLClass.h"

namespace quorel {

std::unique_ptr<TDFeSSLClass> CriarSSLClass(TSSLLib lib, TDFeSSL& dono) {
  switch (lib) {
    case TSSLLib::libCapicom:
      return std::make_unique<TDFeCapicom>(dono);
    case TSSLLib::libCapicomSoap:
      return std::make_unique<TDFeCapicomSoap>(dono);
    case TSSLLib::libNone:
    case TSSLLib::libOpenSSL:
      break;
  }
  // libNone, libOpenSSL and any value outside the listed enumerators all get the base
  // TDFeSSLClass.
  return std::make_unique<TDFeSSLClass>(dono);
}

}  // namespace quorel
