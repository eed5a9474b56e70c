#pragma once
// Recognises a status request of any family and layout and writes the reply a real authoriser sends:
// the SOAP wrapper, the echoed header of the layouts that have one, and the reply document.

#include <optional>
#include <string>
#include <string_view>

#include "Cenario.h"

namespace quorel::sim {

// Wire facts of one status layout.
struct TLeiaute {
  std::string Id;            // "nfe400", "nfe310", "cte400", "cte300", "mdfe300", ...
  std::string Versao;        // "4.00"
  std::string NsDocumento;   // http://www.portalfiscal.inf.br/nfe
  std::string NsWsdl;        // service namespace of the reply wrapper (and of the header)
  std::string Acao;          // the official SOAP action
  std::string Cabecalho;     // header element echoed in the reply; empty when the layout has none
  std::string Resultado;     // reply wrapper element
  std::string RaizResposta;  // reply document root
};

struct TPedidoStatus {
  bool Reconhecido = false;
  std::string Motivo;  // why it was not recognised
  TLeiaute Leiaute;
  std::string NsEnvelope;  // SOAP 1.2 or 1.1 envelope namespace, as received
  std::string NsCorpo;     // xmlns of the body element, as received
  std::string TpAmb, CUF, VersaoDados;
  bool VersaoSuportada = true;
};

inline constexpr std::string_view NsSoap12 = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view NsSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";

TPedidoStatus ReconhecerPedido(std::string_view corpo);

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
