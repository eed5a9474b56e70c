/*
 * Holds the status reply's fields and does the steps the status families share.
 * TStatusServicoFamilia calls LimparCampos from Clear and GerarPedido from DefinirDadosMsg. From
 * TratarResposta it calls ExtrairRetorno, LerRetorno, MontarMsg and AjustarAguardaConsultaRet in
 * that order, so the message and the wait follow the reply just read.
 */
#include "dfe/status/TCamposStatusServico.h"

#include "dfe/TWebServicesConf.h"
#include "status/TConsStatServDFe.h"
#include "status/TRetConsStatServDFe.h"
#include "xml/Fuso.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

std::string DataHoraOuVazio(TDataHora t) {
  // An empty time gives an empty log value rather than a formatted empty date.
  return t.Vazia() ? std::string() : DataHoraBR(t);
}

}  // namespace

void TCamposStatusServico::LimparCampos(const TWebServicesConf& ws) {
  // Everything is reset before environment and UF are put back, so no value from an earlier reply
  // survives a Clear.
  FCampos = {};
  FCampos.tpAmb = ws.Ambiente();
  FCampos.cUF = ws.UFCodigo();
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
  // Names are tried in the order given, so an earlier name wins, and an empty content counts as
  // not found.
  for (const std::string_view nome : wrappers)
    if (std::string conteudo = ConteudoDoElemento(RetornoWS, nome); !conteudo.empty()) return conteudo;
  // A SOAP envelope with none of the wrappers gives an empty result instead of being read as the
  // status document.
  if (NomeDoPrimeiroElemento(RetornoWS) == "Envelope") return {};
  Ret.Leitor().SetArquivo(TratarEntidades(RetornoWS, true));
  // The bare reply is returned only when it reads as the status document; otherwise the result is
  // empty.
  if (!Ret.LerXml()) return {};
  // The document from its first element on, as a wrapped one is cut (its declaration left out).
  std::size_t inicio = RetornoWS.find('<');
  // Skips the declaration and processing instructions: for "<?xml ...?><retConsStatServ>" the
  // search stops at "<retConsStatServ".
  while (inicio != std::string::npos && RetornoWS.compare(inicio, 2, "<?") == 0)
    inicio = RetornoWS.find('<', inicio + 1);
  return inicio == std::string::npos ? RetornoWS : RetornoWS.substr(inicio);
}

void TCamposStatusServico::LerRetorno(TRetConsStatServDFe& Ret, std::string& RetWS) {
  std::string documento = TratarEntidades(RetWS, true);
  // RetWS is replaced only when it had no '<' but the restored text has one, that is, when the
  // document came escaped.
  if (RetWS.find('<') == std::string::npos && documento.find('<') != std::string::npos) RetWS = documento;
  Ret.Leitor().SetArquivo(std::move(documento));
  Ret.LerXml();  // a reply without the document leaves the reader's empty values, copied below

  FCampos = Ret.Campos();
}

std::string TCamposStatusServico::MontarMsg() const {
  return FCampos.xMotivo + "\r\n" + FCampos.xObs;
}

std::string TCamposStatusServico::MontarMsgLog() const {
  const TCamposRetornoStatus& c = FCampos;
  return "Versão Layout: " + c.versao + " \r\n" +                  //
         "Ambiente: " + AmbienteParaTexto(c.tpAmb) + "\r\n" +      //
         "Versão Aplicativo: " + c.verAplic + " \r\n" +            //
         "Status Código: " + std::to_string(c.cStat) + "\r\n" +    //
         "Status Descrição: " + c.xMotivo + "\r\n" +               //
         "UF: " + CodigoParaSiglaUFEstendida(c.cUF) + "\r\n" +     //
         "Recebimento: " + DataHoraOuVazio(c.dhRecbto) + "\r\n" +  //
         "Tempo Médio: " + std::to_string(c.tMed) + "\r\n" +       //
         "Retorno: " + DataHoraOuVazio(c.dhRetorno) + "\r\n" +     //
         "Observação: " + c.xObs + "\r\n";
}

void TCamposStatusServico::AjustarAguardaConsultaRet(TWebServicesConf& ws) const {
  // A tMed of 3 gives 3000, and a zero or negative tMed gives 0.
  if (ws.AjustaAguardaConsultaRet())
    ws.SetAguardarConsultaRet(FCampos.tMed > 0 ? static_cast<std::uint32_t>(FCampos.tMed) * 1000u : 0u);
}

}  // namespace quorel
