/*
 * Builds status-service SOAP replies in memory and answers the facade's posts with them.
 * RespostaSefaz picks a layout by matching the lowercased SOAP action against kLeiautes, then
 * writes the envelope, an optional header and a body that echoes the request's tpAmb and cUF.
 * TSefazEmMemoria::Enviar records each post, runs AoEnviar, and then returns the next queued
 * answer, throws for a queued TFalha, or falls back to RespostaSefaz with Padrao once the queue is
 * empty.
 */
#include "tests/dfe/SefazEmMemoria.h"

#include <string_view>

#include "xml/Excecoes.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel::teste {

namespace {

// One family and version's reply shape: which element wraps the body, which root carries versao,
// and which portalfiscal namespace suffix the root gets.
struct TLeiaute {
  const char* servico;  // the text in the SOAP action that names the service
  const char* wrapper;
  const char* raiz;
  const char* versao;
  const char* namespaceDoc;
  const char* cabecalho;  // empty: the layout has no SOAP header
};

// Most specific first: "NfeStatusServico" is a prefix of the 3.10 name.
constexpr TLeiaute kLeiautes[] = {
    {"/nfe/wsdl/NFeStatusServico4/", "nfeResultMsg", "retConsStatServ", "4.00", "nfe", ""},
    {"/nfe/wsdl/NfeStatusServico2", "nfeStatusServicoNF2Result", "retConsStatServ", "3.10", "nfe",
     "nfeCabecMsg"},
    {"/nfe/wsdl/NfeStatusServico/", "NfeStatusServicoNFResult", "retConsStatServ", "3.10", "nfe",
     "nfeCabecMsg"},
    {"/cte/wsdl/CTeStatusServicoV4/", "cteStatusServicoCTResult", "retConsStatServCTe", "4.00", "cte", ""},
    {"/cte/wsdl/CteStatusServico/", "cteStatusServicoCTResult", "retConsStatServCte", "3.00", "cte",
     "cteCabecMsg"},
    {"/mdfe/wsdl/MDFeStatusServico/", "mdfeStatusServicoMDFResult", "retConsStatServMDFe", "3.00", "mdfe",
     "mdfeCabecMsg"},
    // Their action may be the namespace alone; the reply never echoes a header.
    {"/nfcom/wsdl/NFComStatusServico", "nfcomResultMsg", "retConsStatServNFCom", "1.00", "nfcom", ""},
    {"/nf3e/wsdl/NF3eStatusServico", "nf3eResultMsg", "retConsStatServNF3e", "1.00", "nf3e", ""},
    {"/bpe/wsdl/BPeStatusServico", "bpeResultMsg", "retConsStatServBPe", "1.00", "bpe", ""},
    {"/dce/wsdl/DCeStatusServico", "dceResultMsg", "retConsStatServDCe", "1.00", "dce", ""},
};

// An empty value yields no element at all, so Elemento("xObs", "") adds nothing and unset reply
// fields simply vanish from the body.
std::string Elemento(const std::string& nome, const std::string& valor) {
  return valor.empty() ? std::string() : "<" + nome + ">" + valor + "</" + nome + ">";
}

}  // namespace

std::string RespostaSefaz(const TEnvio& envio, const TRespostaStatus& c) {
  const TLeiaute* l = nullptr;
  std::size_t fim = 0;
  // Letter case aside: NFCom's MOC spells its namespace ".../NFCom/wsdl/...".
  const std::string acao = Minusculas(envio.SoapAction);
  // The first match wins, so the table's order decides between layouts whose service texts
  // overlap.
  for (const TLeiaute& x : kLeiautes)
    if (const auto p = acao.find(Minusculas(x.servico)); p != std::string::npos) {
      l = &x;
      // Lowercasing keeps the length, so this end offset also holds in the original, mixed-case
      // action.
      fim = p + std::string_view(x.servico).size();
      break;
    }
  if (!l) throw EZeltDFeException("ação SOAP desconhecida: " + envio.SoapAction);

  // The namespace keeps the action's own letter case up to the end of the match, minus a trailing
  // slash: ".../NFeStatusServico4/nfeStatusServicoNF" gives ".../NFeStatusServico4".
  std::string servico = envio.SoapAction.substr(0, fim);
  if (servico.ends_with('/')) servico.pop_back();
  // Both values are read from the request; when one is missing, its reply element is left out.
  const std::string tpAmb = ConteudoDoElemento(envio.ConteudoXML, "tpAmb");
  const std::string cUF = ConteudoDoElemento(envio.ConteudoXML, "cUF");
  std::string r =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
      "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";
  // Only layouts with a header name get a SOAP header, which repeats cUF and the layout's
  // versaoDados.
  if (*l->cabecalho)
    r += std::string("<soap:Header><") + l->cabecalho + " xmlns=\"" + servico + "\"><cUF>" + cUF +
         "</cUF><versaoDados>" + l->versao + "</versaoDados></" + l->cabecalho + "></soap:Header>";
  r += std::string("<soap:Body><") + l->wrapper + " xmlns=\"" + servico + "\"><" + l->raiz + " versao=\"" +
       l->versao + "\" xmlns=\"http://www.portalfiscal.inf.br/" + l->namespaceDoc + "\">";
  r += Elemento("tpAmb", tpAmb) + Elemento("verAplic", "SIM_1.0") + Elemento("cStat", c.cStat) +
       Elemento("xMotivo", c.xMotivo) + Elemento("cUF", cUF) + Elemento("dhRecbto", c.dhRecbto) +
       Elemento("tMed", c.tMed) + Elemento("dhRetorno", c.dhRetorno) + Elemento("xObs", c.xObs);
  r += std::string("</") + l->raiz + "></" + l->wrapper + "></soap:Body></soap:Envelope>";
  return r;
}

std::string TSefazEmMemoria::Enviar(const std::string& ConteudoXML, const std::string& URL,
                                    const std::string& SoapAction, const std::string& MimeType) {
  Envios.push_back({ConteudoXML, URL, SoapAction, MimeType});
  // The callback runs before the answer is chosen, so changes it makes to Respostas or Padrao
  // apply to this post.
  if (AoEnviar) AoEnviar(Envios.back());
  // This default path returns without touching CorpoRecebido.
  if (Respostas.empty()) return RespostaSefaz(Envios.back(), Padrao);
  TResposta r = std::move(Respostas.front());
  Respostas.pop_front();
  // Cleared first, then set to the failure's body or the reply, so RespostaRecebida reports what
  // this post received.
  CorpoRecebido.clear();
  if (const TFalha* f = std::get_if<TFalha>(&r)) {
    CorpoRecebido = f->corpo;
    throw EZeltDFeException(f->mensagem);
  }
  return CorpoRecebido = std::get<std::string>(r);
}

}  // namespace quorel::teste
