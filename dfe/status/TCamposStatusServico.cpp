#include "dfe/status/TCamposStatusServico.h"

#include "dfe/TWebServicesConf.h"
#include "status/TConsStatServDFe.h"
#include "status/TRetConsStatServDFe.h"
#include "xml/Fuso.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

std::string DataHoraOuVazio(TDataHora t) {
  return t.Vazia() ? std::string() : DataHoraBR(t);
}

}  // namespace

void TCamposStatusServico::LimparCampos(const TWebServicesConf& ws) {
  Fversao.clear();
  FverAplic.clear();
  FxMotivo.clear();
  FxObs.clear();
  FdhRecbtoRecebido.clear();
  FdhRetornoRecebido.clear();
  FcStat = 0;
  FdhRecbto = {};
  FTMed = 0;
  FdhRetorno = {};
  FtpAmb = ws.Ambiente();
  FcUF = ws.UFCodigo();
}

std::string TCamposStatusServico::GerarPedido(TConsStatServDFe& Pedido, const TWebServicesConf& ws,
                                              const std::string& Versao) {
  Pedido.SettpAmb(ws.Ambiente());
  Pedido.SetcUF(ws.UFCodigo());
  Pedido.SetVersao(Versao);
  Pedido.GerarXML();
  return Pedido.Gerador().ArquivoFormatoXML();
}

std::string TCamposStatusServico::ExtrairRetorno(const std::string& RetornoWS,
                                                 std::span<const std::string_view> wrappers,
                                                 TRetConsStatServDFe& Ret) {
  for (const std::string_view nome : wrappers)
    if (std::string conteudo = ConteudoDoElemento(RetornoWS, nome); !conteudo.empty()) return conteudo;
  if (NomeDoPrimeiroElemento(RetornoWS) == "Envelope") return {};
  Ret.Leitor().SetArquivo(TratarEntidades(RetornoWS, true));
  if (!Ret.LerXml()) return {};
  // The document from its first element on, as a wrapped one is cut (its declaration left out).
  std::size_t inicio = RetornoWS.find('<');
  while (inicio != std::string::npos && RetornoWS.compare(inicio, 2, "<?") == 0)
    inicio = RetornoWS.find('<', inicio + 1);
  return inicio == std::string::npos ? RetornoWS : RetornoWS.substr(inicio);
}

void TCamposStatusServico::LerRetorno(TRetConsStatServDFe& Ret, std::string& RetWS) {
  std::string documento = TratarEntidades(RetWS, true);
  if (RetWS.find('<') == std::string::npos && documento.find('<') != std::string::npos) RetWS = documento;
  Ret.Leitor().SetArquivo(std::move(documento));
  Ret.LerXml();  // a reply without the document leaves the reader's empty values, copied below

  Fversao = Ret.versao();
  FtpAmb = Ret.tpAmb();
  FverAplic = Ret.verAplic();
  FcStat = Ret.cStat();
  FxMotivo = Ret.xMotivo();
  FcUF = Ret.cUF();
  FdhRecbto = Ret.dhRecbto();
  FTMed = Ret.tMed();
  FdhRetorno = Ret.dhRetorno();
  FxObs = Ret.xObs();
  FdhRecbtoRecebido = Ret.dhRecbtoRecebido();
  FdhRetornoRecebido = Ret.dhRetornoRecebido();
}

std::string TCamposStatusServico::MontarMsg() const {
  return FxMotivo + "\r\n" + FxObs;
}

std::string TCamposStatusServico::MontarMsgLog() const {
  return "Versão Layout: " + Fversao + " \r\n" +                  //
         "Ambiente: " + AmbienteParaTexto(FtpAmb) + "\r\n" +      //
         "Versão Aplicativo: " + FverAplic + " \r\n" +            //
         "Status Código: " + std::to_string(FcStat) + "\r\n" +    //
         "Status Descrição: " + FxMotivo + "\r\n" +               //
         "UF: " + CodigoParaSiglaUFEstendida(FcUF) + "\r\n" +     //
         "Recebimento: " + DataHoraOuVazio(FdhRecbto) + "\r\n" +  //
         "Tempo Médio: " + std::to_string(FTMed) + "\r\n" +       //
         "Retorno: " + DataHoraOuVazio(FdhRetorno) + "\r\n" +     //
         "Observação: " + FxObs + "\r\n";
}

void TCamposStatusServico::AjustarAguardaConsultaRet(TWebServicesConf& ws) const {
  if (ws.AjustaAguardaConsultaRet())
    ws.SetAguardarConsultaRet(FTMed > 0 ? static_cast<std::uint32_t>(FTMed) * 1000u : 0u);
}

}  // namespace quorel
