#pragma once
// The ten result fields every status call object publishes (those of the reply, one value), and what
// the three families do alike with them: reset, read from the reply document, the log text and the
// error prefix.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "status/TCamposRetornoStatus.h"

namespace quorel {

class TConsStatServDFe;
class TRetConsStatServDFe;
class TWebServicesConf;

class TCamposStatusServico : public TPublicaCamposStatus {
 public:
  // Average response time of the service, in seconds.
  std::int32_t TMed() const { return FCampos.tMed; }

  // The status code that says the service is in operation.
  static constexpr std::int32_t kEmOperacao = 107;
  // Placed before the caught exception's message when a status call fails.
  static constexpr std::string_view kMsgErro =
      "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";

 protected:
  TCamposStatusServico() = default;
  ~TCamposStatusServico() = default;

  // Texts emptied, numbers and dates zeroed; environment and UF from the configuration.
  void LimparCampos(const TWebServicesConf& ws);
  // The request document for the configured environment and UF in layout Versao, without XML
  // declaration. Writer alerts do not stop the request.
  static std::string GerarPedido(TConsStatServDFe& Pedido, const TWebServicesConf& ws,
                                 const std::string& Versao);
  // The content of the first wrapper element found (letter case and namespace prefix ignored); when
  // there is none and the reply is no SOAP envelope but the status document itself (as some servers
  // and proxies send it), the whole reply.
  static std::string ExtrairRetorno(const std::string& RetornoWS, std::span<const std::string_view> wrappers,
                                    TRetConsStatServDFe& Ret);
  // Reads the reply document out of RetWS (characters restored, entities resolved, so an escaped
  // inner document reads like a plain one) and takes its fields, read or not. When RetWS held
  // the document escaped, it is replaced by the plain document so that it saves as XML.
  void LerRetorno(TRetConsStatServDFe& Ret, std::string& RetWS);
  // xMotivo, CR LF, xObs.
  std::string MontarMsg() const;
  std::string MontarMsgLog() const;
  // When the configuration asks for it, the wait before asking for a receipt follows the server's
  // average response time.
  void AjustarAguardaConsultaRet(TWebServicesConf& ws) const;
};

}  // namespace quorel
