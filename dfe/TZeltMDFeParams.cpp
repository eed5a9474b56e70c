// Service addresses of the MDF-e component: always the configured UF (MDF-e has no contingency
// authoriser) and the configured layout version.

#include "dfe/TZeltMDFe.h"

namespace quorel {

// Only the status service's schemas ship with the program.
std::string TZeltMDFe::NomeServicoToNomeSchema(const std::string& NomeServico) const {
  return IguaisSemCaixa(NomeServico, ServicoMDF(TLayOutMDFe::LayMDFeStatusServico)) ? "consStatServ" : "";
}

void TZeltMDFe::LerServicoDeParams(TLayOutMDFe LayOutServico, double& Versao, std::string& URL) {
  URL.clear();
  URL = LerServicoDaFamilia(Configuracoes().WebServices().UF(), ServicoMDF(LayOutServico),
                            VersaoMDFParaNumero(Configuracoes().Geral().VersaoDF()), Versao);
}

std::string TZeltMDFe::LerVersaoDeParams(TLayOutMDFe LayOutServico) {
  return LerVersaoDaFamilia(ServicoMDF(LayOutServico),
                            VersaoMDFParaNumero(Configuracoes().Geral().VersaoDF()));
}

}  // namespace quorel
