/*
 * Runs the MDF-e status call through the web-service base. Clear sets the status, layout and file
 * suffixes, DefinirServicoEAction names the service and SOAP action, DefinirDadosMsg builds the
 * consStatServMDFe request, and TratarResposta reads the reply into the shared status fields.
 */
#include "status/TMDFeStatusServico.h"

#include "status/mdfe/TConsStatServ.h"
#include "status/mdfe/TRetConsStatServ.h"

namespace quorel {

TMDFeStatusServico::TMDFeStatusServico(TZeltMDFe& AOwner) : TMDFeWebService(AOwner) {
  // The qualified call runs this class's Clear, which calls the base Clear before setting its own
  // fields.
  TMDFeStatusServico::Clear();
}

void TMDFeStatusServico::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusZeltMDFe::stMDFeStatusServico;
  FPLayout = TLayOutMDFe::LayMDFeStatusServico;
  FPArqEnv = "ped-sta";
  FPArqResp = "sta";
  LimparCampos(FPConfiguracoes.WebServices());
}

void TMDFeStatusServico::DefinirServicoEAction() {
  FPServico = GerarPrefixoServico() + "MDFeStatusServico";
  // The action is the service name plus "/mdfeStatusServicoMDF".
  FPSoapAction = FPServico + "/mdfeStatusServicoMDF";
}

void TMDFeStatusServico::DefinirDadosMsg() {
  mdfe::TConsStatServ pedido;
  FPDadosMsg = GerarPedido(pedido, FPConfiguracoes.WebServices(), FPVersaoServico);
}

bool TMDFeStatusServico::TratarResposta() {
  FPRetWS = ExtrairRetorno(FPRetornoWS, {"mdfeStatusServicoMDFResult"});
  mdfe::TRetConsStatServ retorno;
  LerRetorno(retorno, FPRetWS);  // the receipt time is taken as the server wrote it
  FPMsg = MontarMsg();
  AjustarAguardaConsultaRet(FPConfiguracoes.WebServices());
  // True only when the reply's cStat equals kEmOperacao.
  return FcStat == kEmOperacao;
}

std::string TMDFeStatusServico::GerarMsgLog() {
  return MontarMsgLog();
}

std::string TMDFeStatusServico::GerarMsgErro(const std::exception&) {
  // The same fixed text whatever exception arrived.
  return std::string(kMsgErro);
}

}  // namespace quorel
