/*
 * The CT-e component runs the shared construction and then creates its call objects. Its cStat
 * tests pass the value to shared helpers.
 */
#include "dfe/TZeltCTe.h"

#include "dfe/CStat.h"

namespace quorel {

TZeltCTe::TZeltCTe() {
  Construir();
  FWebServices = std::make_unique<cte::TWebServices>(*this);
}

TZeltCTe::~TZeltCTe() = default;

std::string TZeltCTe::GetNomeModeloDFe() const {
  // Only the OS model gives "CTeOS"; every other model uses "CTe" in the address table.
  return Configuracoes().Geral().ModeloDF() == TModeloCTe::moCTeOS ? "CTeOS" : "CTe";
}

std::string TZeltCTe::GetNameSpaceURI() const {
  return std::string(kNameSpaceBaseDFe) + "/cte";
}

bool TZeltCTe::cStatConfirmado(int AValue) {
  return cStatConfirmadoCTeMDFe(AValue);
}
bool TZeltCTe::cStatProcessado(int AValue) {
  return cStatProcessadoCTeMDFe(AValue);
}
bool TZeltCTe::cStatCancelado(int AValue) {
  return cStatCanceladoDFe(AValue);
}

std::string TZeltCTe::LerAbout() const {
  return "ZeltCTe Ver: " QUOREL_VERSAO;
}

}  // namespace quorel
