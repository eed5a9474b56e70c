/*
 * Posts one message through the owned TTransporteCurl and returns the reply body. Each call first
 * pushes the stored time-out and proxy settings into the transport, then builds the header lines
 * and posts. A transport failure or a reply with no body both come out as EZeltHTTPReqResp,
 * carrying the transport's last facts.
 */
#include "security/TZeltHTTPReqResp.h"

#include <vector>

namespace quorel {

namespace {
constexpr const char* kNaoEnviada = "Erro: Requisição não enviada.\r\n";
}  // namespace

std::string TZeltHTTPReqResp::Execute(const std::string& DataMsg) {
  FTransporte.SetTempos(FTimeOut, FTimeOut, FTimeOut);
  // A port that is empty or "0" sends the host alone. For example, "proxy" with port "8080"
  // becomes "proxy:8080", and with "0" just "proxy". An empty host leaves the transport on the
  // internet settings' proxy.
  const bool semPorta = FProxyPort.empty() || FProxyPort == "0";
  FTransporte.SetProxy(FProxyHost.empty() ? std::string()
                       : semPorta         ? FProxyHost
                                          : FProxyHost + ":" + FProxyPort,
                       FProxyUser, FProxyPass);
  // The Host line is libcurl's own: host, plus ":port" when the port is not the scheme's default.
  std::vector<std::string> cabecalhos = {
      "Content-Type: " + FMimeType + "; charset=" + FCharset,
      "Accept-Charset: " + FCharset,
      "Expect:",
  };
  // The action goes in double quotes, and the line is sent only when an action was set.
  if (!FSoapAction.empty()) cabecalhos.push_back("SOAPAction: \"" + FSoapAction + "\"");
  try {
    TRespostaHTTP r = FTransporte.Postar(FUrl, DataMsg, cabecalhos);
    // Any status with an empty body fails. For example, 404 with phrase "Not Found" gives "…404 -
    // Not Found (resposta vazia)".
    if (r.Corpo.empty())
      throw EZeltHTTPReqResp(kNaoEnviada + std::to_string(r.Status) + " - " +
                                 (r.Frase.empty() ? "Resposta vazia" : r.Frase + " (resposta vazia)"),
                             ComoDetalhes(FTransporte.UltimosFatos()));
    return std::move(r.Corpo);
  } catch (const ETransporteCurl& e) {
    // The number here is the transport's error code, not an HTTP status.
    throw EZeltHTTPReqResp(kNaoEnviada + std::to_string(e.Codigo()) + " - " + e.what(),
                           ComoDetalhes(FTransporte.UltimosFatos()));
  }
}

}  // namespace quorel
