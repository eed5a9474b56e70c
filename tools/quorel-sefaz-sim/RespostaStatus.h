#pragma once
// Recognises a status request of any family and layout and writes the reply a real authoriser sends:
// the SOAP wrapper, the echoed header of the layouts that have one, and the reply document.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Cenario.h"

namespace quorel::sim {

// Wire facts of one status layout.
struct TLeiaute {
  std::string Id;            // "nfe400", "nfe310", "cte400", "cte300", "mdfe300", "nfcom100", ...
  std::string Versao;        // "4.00"
  std::string NsDocumento;   // http://www.portalfiscal.inf.br/nfe
  std::string NsWsdl;        // service namespace of the reply wrapper (and of the header)
  std::string Acao;          // the official SOAP action (the WSDL's)
  std::string Cabecalho;     // header element echoed in the reply; empty when the layout has none
  std::string Resultado;     // reply wrapper element
  std::string RaizResposta;  // reply document root
  std::string Dados;         // the WSDL's body element

  // What strict mode accepts: the documented actions, body namespaces, body elements (empty: any) and
  // SOAP headers ("" none, "vazio" an empty one, else the header element; empty list: any), and
  // whether the document carries cUF (nullopt: not checked).
  std::vector<std::string> Acoes, Namespaces, Corpos, Cabecalhos;
  std::optional<bool> ComCUF;
};

struct TPedidoStatus {
  bool Reconhecido = false;
  std::string Motivo;  // why it was not recognised
  TLeiaute Leiaute;
  std::string NsEnvelope;  // SOAP 1.2 or 1.1 envelope namespace, as received
  std::string NsCorpo;     // xmlns of the body element, as received
  std::string TpAmb, CUF, VersaoDados;
  bool VersaoSuportada = true;
  std::string Corpo;      // the body element's local name, as received
  std::string Cabecalho;  // the SOAP header as received: "" none, "vazio" an empty one, else its element
  bool CUFNoDocumento = false;
};

inline constexpr std::string_view NsSoap12 = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view NsSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";

TPedidoStatus ReconhecerPedido(std::string_view corpo);

// Strict mode: what an authoriser refuses with a SOAP fault in a recognised request, an action, body
// namespace, body element or SOAP header not among the layout's documented ones; the fault's text, or
// empty when none. `acao` is the action received.
std::string RecusaEstrita(const TPedidoStatus& pedido, std::string_view acao);
// Strict mode: the document breaks its schema on cUF (present where the schema has none, or missing).
bool CUFForaDoSchema(const TPedidoStatus& pedido);

// The reply document alone (retConsStatServ...), answered with the action's cStat and texts.
std::string MontarDocumento(const TPedidoStatus& pedido, const TAcao& acao, std::string_view dhRecbto);
// The whole reply envelope for the request, answered with the action's cStat and texts.
std::string MontarResposta(const TPedidoStatus& pedido, const TAcao& acao, std::string_view dhRecbto);
// A SOAP fault in the envelope version of the request (SOAP 1.2 when unknown).
std::string MontarFalhaSoap(std::string_view nsEnvelope, std::string_view texto);
std::string PaginaHtml(int status, std::string_view titulo);

// The status layout a URL path names by its last segment (extension dropped, letter case ignored), as
// the authorisers name their services: ".../NFeStatusServico4.asmx" is NF-e 4.00, "CteStatusServico"
// CT-e 3.00, and so on. Nullopt for any other path.
std::optional<TLeiaute> LeiauteDoCaminho(std::string_view caminho);
// The layout's WSDL in the official form (types, messages, port type, SOAP 1.2 binding, service at
// `endereco`); nsAlvo replaces the target namespace when not empty.
std::string MontarWsdl(const TLeiaute& leiaute, std::string_view endereco, std::string_view nsAlvo = {});
std::string TipoConteudoSoap(std::string_view nsEnvelope);

}  // namespace quorel::sim
