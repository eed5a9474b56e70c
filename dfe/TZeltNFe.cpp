/*
 * Implements the NF-e component, one class for models 55 and 65: the configured ModeloDF picks the
 * table name "NFCe" or "NFe", while the namespace stays ".../nfe". Construir() runs before the
 * web-service facade is built.
 */
#include "dfe/TZeltNFe.h"

#include "dfe/CStat.h"

namespace quorel {

TZeltNFe::TZeltNFe() {
  Construir();
  FWebServices = std::make_unique<nfe::TWebServices>(*this);
}

TZeltNFe::~TZeltNFe() = default;

std::string TZeltNFe::GetNomeModeloDFe() const {
  // Read on each call, so changing ModeloDF switches sections, e.g. to NFCe_SP_P.
  return Configuracoes().Geral().ModeloDF() == TdoxModeloDF::moNFCe ? "NFCe" : "NFe";
}

std::string TZeltNFe::GetNameSpaceURI() const {
  return std::string(kNameSpaceBaseDFe) + "/nfe";
}

bool TZeltNFe::CstatConfirmada(int AValue) {
  return cStatConfirmadoNFe(AValue);
}
bool TZeltNFe::CstatProcessado(int AValue) {
  return cStatProcessadoNFe(AValue);
}
bool TZeltNFe::CstatCancelada(int AValue) {
  return cStatCanceladoDFe(AValue);
}

std::string TZeltNFe::LerAbout() const {
  return "ZeltNFe Ver: " QUOREL_VERSAO;
}

}  // namespace quorel
