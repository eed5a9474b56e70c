#pragma once
// The configured back end: TDFeCapicom's certificate side unchanged, with the SOAP transport for posts.

#include <string>

#include "security/TDFeCapicom.h"
#include "security/THTTPReqResp.h"

namespace quorel {

class TDFeCapicomSoap : public TDFeCapicom {
 public:
  using TDFeCapicom::TDFeCapicom;

  // The real codes of the SOAP transport's last post (HTTP status, libcurl code), so the transmit-error
  // event has something to decide on.
  int HTTPResultCode() override;
  int InternalErrorCode() override;
  TFatosTransporte FatosTransporte() override;
  std::string RespostaRecebida() override;
  // Certificate, proxy, time-outs, Content-Type, action and URL of the SOAP transport for one post.
  void PrepararEnvio(const std::string& URL, const std::string& SoapAction) override;
  // The SOAP transport's Execute; nothing is caught or wrapped.
  void ExecutarEnvio(const std::string& DataMsg, std::string& Resp) override;
  // A GET through the SOAP transport, set up as for a post (PrepararEnvio).
  TRespostaHTTP Obter(const std::string& URL) override;

  THTTPReqResp& IndyReqResp() { return FIndyReqResp; }

 protected:
  THTTPReqResp FIndyReqResp;  // reused for every post of this back end
  std::string FURL;           // URL of the last configured post
};

}  // namespace quorel
