/*
 * Runs the CT-e status request. Clear sets the status, layout and file-name parts and resets the
 * shared fields. DefinirServicoEAction picks the service name by version, and DefinirDadosMsg
 * builds the request. TratarResposta reads the reply into the shared fields and reports whether
 * the service is in operation.
 */
#include "status/TCTeStatusServico.h"

#include "status/cte/TConsStatServ.h"
#include "status/cte/TRetConsStatServ.h"

namespace quorel {

TCTeStatusServico::TCTeStatusServico(TZeltCTe& AOwner) : TCTeWebService(AOwner) {
  // A new object starts with the status names set and the fields empty.
  TCTeStatusServico::Clear();
}

void TCTeStatusServico::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZeltCTe::stCTeStatusServico;
  FPLayout = TLayOutCTe::LayCTeStatusServico;
  FPArqEnv = "ped-sta";
  FPArqResp = "sta";
  LimparCampos(FPConfiguracoes.WebServices());
}

void TCTeStatusServico::DefinirServicoEAction() {
  // Version 4.0 and above gives "CTeStatusServicoV4", while a lower version such as 3.00 gives
  // "CteStatusServico".
  FPServico =
      GerarPrefixoServico() + (VersaoServicoNumero() >= 4.0 ? "CTeStatusServicoV4" : "CteStatusServico");
  FPSoapAction = FPServico + "/cteStatusServicoCT";
}

void TCTeStatusServico::DefinirDadosMsg() {
  cte::TConsStatServ pedido;
  FPDadosMsg = GerarPedido(pedido, FPConfiguracoes.WebServices(), FPVersaoServico);
}

bool TCTeStatusServico::TratarResposta() {
  // The reply document is taken from the cteStatusServicoCTResult element.
  FPRetWS = ExtrairRetorno(FPRetornoWS, {"cteStatusServicoCTResult"});
  cte::TRetConsStatServ retorno;
  LerRetorno(retorno, FPRetWS);  // the receipt time is taken as the server wrote it
  FPMsg = MontarMsg();
  AjustarAguardaConsultaRet(FPConfiguracoes.WebServices());
  // True only when cStat equals kEmOperacao.
  return FcStat == kEmOperacao;
}

std::string TCTeStatusServico::GerarMsgLog() {
  return MontarMsgLog();
}

// The exception is not read, so every failure yields the same kMsgErro text.
std::string TCTeStatusServico::GerarMsgErro(const std::exception&) {
  return std::string(kMsgErro);
}

}  // namespace quorel
