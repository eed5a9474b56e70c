#pragma once
// The ten result fields every status call object publishes, and what the three families do alike
// with them: reset, read from the reply document, the log text and the error prefix.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "xml/Codigos.h"
#include "xml/DataHora.h"

namespace quorel {

class TConsStatServDFe;
class TRetConsStatServDFe;
class TWebServicesConf;

class TCamposStatusServico {
 public:
  const std::string& versao() const { return Fversao; }
  TdoxTipoAmbiente tpAmb() const { return FtpAmb; }
  const std::string& verAplic() const { return FverAplic; }
  std::int32_t cStat() const { return FcStat; }
  const std::string& xMotivo() const { return FxMotivo; }
  std::int32_t cUF() const { return FcUF; }
  TDataHora dhRecbto() const { return FdhRecbto; }
  std::int32_t TMed() const { return FTMed; }
  TDataHora dhRetorno() const { return FdhRetorno; }
  const std::string& xObs() const { return FxObs; }
  // dhRecbto and dhRetorno as the server wrote them, UTC offset kept; empty when absent.
  const std::string& dhRecbtoRecebido() const { return FdhRecbtoRecebido; }
  const std::string& dhRetornoRecebido() const { return FdhRetornoRecebido; }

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
  // inner document reads like a plain one) and copies the ten fields, read or not. When RetWS held
  // the document escaped, it is replaced by the plain document so that it saves as XML.
  void LerRetorno(TRetConsStatServDFe& Ret, std::string& RetWS);
  // xMotivo, CR LF, xObs.
  std::string MontarMsg() const;
  std::string MontarMsgLog() const;
  // When the configuration asks for it, the wait before asking for a receipt follows the server's
  // average response time.
  void AjustarAguardaConsultaRet(TWebServicesConf& ws) const;

  std::string Fversao;
  TdoxTipoAmbiente FtpAmb = TdoxTipoAmbiente::taProducao;
  std::string FverAplic;
  std::int32_t FcStat = 0;
  std::string FxMotivo;
  std::int32_t FcUF = 0;
  TDataHora FdhRecbto;
  std::int32_t FTMed = 0;
  TDataHora FdhRetorno;
  std::string FxObs;
  std::string FdhRecbtoRecebido;
  std::string FdhRetornoRecebido;
};

}  // namespace quorel
