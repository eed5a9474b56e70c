// Service addresses of the NF-e component: model, UF or contingency authoriser and layout version
// come from the configuration.

#include "dfe/TZeltNFe.h"

namespace quorel {

namespace {
std::string LocalDoServico(const TConfiguracoesNFe& conf) {
  switch (conf.Geral().FormaEmissao()) {
    case TdoxTipoEmissao::teSVCAN:
      return "SVC-AN";
    case TdoxTipoEmissao::teSVCRS:
      return "SVC-RS";
    default:
      return conf.WebServices().UF();
  }
}
}  // namespace

// Only the status service's schemas ship with the program.
std::string TZeltNFe::NomeServicoToNomeSchema(const std::string& NomeServico) const {
  return IguaisSemCaixa(NomeServico, ServicoNF(TLayOut::LayNfeStatusServico)) ? "consStatServ" : "";
}

void TZeltNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL) {
  URL.clear();
  URL = LerServicoDaFamilia(LocalDoServico(Configuracoes()), ServicoNF(LayOutServico),
                            VersaoNFParaNumero(Configuracoes().Geral().VersaoDF()), Versao);
}

std::string TZeltNFe::LerVersaoDeParams(TLayOut LayOutServico) {
  return LerVersaoDaFamilia(ServicoNF(LayOutServico), VersaoNFParaNumero(Configuracoes().Geral().VersaoDF()));
}

}  // namespace quorel
