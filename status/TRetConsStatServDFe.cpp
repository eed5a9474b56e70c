#include "status/TRetConsStatServDFe.h"

#include <exception>

namespace quorel {

bool TRetConsStatServDFe::LerRetorno(std::initializer_list<std::string_view> raizes, bool versaoDaRaiz) {
  using enum TdoxTipoCampo;
  try {
    FLeitor.SetGrupo(FLeitor.Arquivo());
    std::string_view raiz;
    for (const std::string_view r : raizes) {
      if (!FLeitor.rExtrai(1, r).empty()) {
        raiz = r;
        break;
      }
    }
    if (raiz.empty()) return false;

    Fversao = versaoDaRaiz ? FLeitor.rAtributo("versao", raiz) : FLeitor.rAtributo("versao");
    bool ok = false;
    FtpAmb = TextoParaAmbiente(ok, FLeitor.rCampo(tcStr, "tpAmb").ComoTexto());
    FverAplic = FLeitor.rCampo(tcStr, "verAplic").ComoTexto();
    FcStat = FLeitor.rCampo(tcInt, "cStat").ComoInteiro();
    FxMotivo = FLeitor.rCampo(tcStr, "xMotivo").ComoTexto();
    FcUF = FLeitor.rCampo(tcInt, "cUF").ComoInteiro();
    FdhRecbto = FLeitor.rCampo(tcDatHor, "dhRecbto").ComoDataHora();
    FtMed = FLeitor.rCampo(tcInt, "tMed").ComoInteiro();
    FdhRetorno = FLeitor.rCampo(tcDatHor, "dhRetorno").ComoDataHora();
    FxObs = FLeitor.rCampo(tcStr, "xObs").ComoTexto();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quorel
