#include "security/FabricaSSL.h"

#include "security/TDFeSSLClass.h"

namespace quorel {

std::unique_ptr<TDFeSSLClass> CriarSSLClass(TSSLLib lib, TDFeSSL& dono) {
  switch (lib) {
    case TSSLLib::libNone:
    case TSSLLib::libOpenSSL:
    case TSSLLib::libCapicom:
    case TSSLLib::libCapicomSoap:
      break;
  }
  return std::make_unique<TDFeSSLClass>(dono);
}

}  // namespace quorel
