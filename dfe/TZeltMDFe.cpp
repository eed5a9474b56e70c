/*
 * Implements the MDF-e component: the constructor builds the configuration, then the web-service
 * facade that reads it; "MDFe" names its address-table sections, and the cStat checks reuse the
 * shared CT-e/MDF-e rules.
 */
#include "dfe/TZeltMDFe.h"

#include "dfe/CStat.h"

namespace quorel {

// Construir() must come first, since the call objects read configuration and facade from *this.
TZeltMDFe::TZeltMDFe() {
  Construir();
  FWebServices = std::make_unique<mdfe::TWebServices>(*this);
}

TZeltMDFe::~TZeltMDFe() = default;

std::string TZeltMDFe::GetNomeModeloDFe() const {
  return "MDFe";
}

std::string TZeltMDFe::GetNameSpaceURI() const {
  return std::string(kNameSpaceBaseDFe) + "/mdfe";
}

bool TZeltMDFe::cStatConfirmado(int AValue) {
  return cStatConfirmadoCTeMDFe(AValue);
}
bool TZeltMDFe::cStatProcessado(int AValue) {
  return cStatProcessadoCTeMDFe(AValue);
}
bool TZeltMDFe::cStatCancelado(int AValue) {
  return cStatCanceladoDFe(AValue);
}

std::string TZeltMDFe::LerAbout() const {
  return "ZeltMDFe Ver: " QUOREL_VERSAO;
}

}  // namespace quorel
