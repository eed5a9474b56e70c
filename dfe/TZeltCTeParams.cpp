// Service addresses of the CT-e component: model, UF or contingency authoriser and layout version
// come from the configuration.

#include "dfe/TZeltCTe.h"

namespace quorel {

namespace {
std::string LocalDoServico(const TConfiguracoesCTe& conf) {
  const TWebServicesConf& ws = conf.WebServices();
  switch (conf.Geral().FormaEmissao()) {
    case TdoxTipoEmissao::teDPEC:
      // EPEC goes to the contingency authoriser that serves the UF (PE, SP, MS, MT: SVC-RS).
      switch (ws.UFCodigo()) {
        case 26:
        case 35:
        case 50:
        case 51:
          return "SVC-RS";
        default:
          return CodigoParaSiglaUF(ws.UFCodigo()).empty() ? std::string() : "SVC-SP";
      }
    case TdoxTipoEmissao::teSVCAN:
      return "SVC-AN";
    case TdoxTipoEmissao::teSVCRS:
      return "SVC-RS";
    case TdoxTipoEmissao::teSVCSP:
      return "SVC-SP";
    default:
      return ws.UF();
  }
}
}  // namespace

// Only the status service's schemas ship with the program.
std::string TZeltCTe::NomeServicoToNomeSchema(const std::string& NomeServico) const {
  return IguaisSemCaixa(NomeServico, ServicoCT(TLayOutCTe::LayCTeStatusServico)) ? "consStatServ" : "";
}

void TZeltCTe::LerServicoDeParams(TLayOutCTe LayOutServico, double& Versao, std::string& URL) {
  URL.clear();
  URL = LerServicoDaFamilia(LocalDoServico(Configuracoes()), ServicoCT(LayOutServico),
                            VersaoCTParaNumero(Configuracoes().Geral().VersaoDF()), Versao);
}

std::string TZeltCTe::LerVersaoDeParams(TLayOutCTe LayOutServico) {
  return LerVersaoDaFamilia(ServicoCT(LayOutServico), VersaoCTParaNumero(Configuracoes().Geral().VersaoDF()));
}

}  // namespace quorel
