#pragma once
// The SOAP HTTP transport of the configured back end (TDFeCapicomSoap): one POST per Execute carrying
// the SOAP action header and the Content-Type the back end sets, with the SOAP transport's reply rules
// and error texts. Settings stay from post to post; every post opens its own connection.

#include <string>

#include "security/TTransporteCurl.h"
#include "xml/Excecoes.h"

namespace quorel {

// A failed SOAP post (transport failure, HTTP error status, wrong reply content type, invalid URL);
// a post that went out carries the transport's facts.
class ESOAPHTTPException : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

class THTTPReqResp {
 public:
  THTTPReqResp() = default;

  // "host:port" of the proxy; empty = none configured here.
  const std::string& Proxy() const { return FProxy; }
  void SetProxy(const std::string& v) { FProxy = v; }
  const std::string& UserName() const { return FUserName; }
  void SetUserName(const std::string& v) { FUserName = v; }
  const std::string& Password() const { return FPassword; }
  void SetPassword(const std::string& v) { FPassword = v; }
  // Milliseconds; a value not greater than 0 leaves the transport's default.
  int ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(int v) { FConnectTimeout = v; }
  int SendTimeout() const { return FSendTimeout; }
  void SetSendTimeout(int v) { FSendTimeout = v; }
  int ReceiveTimeout() const { return FReceiveTimeout; }
  void SetReceiveTimeout(int v) { FReceiveTimeout = v; }
  const std::string& SoapAction() const { return FSoapAction; }
  void SetSoapAction(const std::string& v) { FSoapAction = v; }
  const std::string& URL() const { return FURL; }
  // Accepts http and https URLs only.
  void SetURL(const std::string& v);
  // The whole Content-Type header value sent with the post.
  const std::string& ContentType() const { return FContentType; }
  void SetContentType(const std::string& v) { FContentType = v; }

  // Client certificate, CA bundle, settings file: the libcurl transport underneath.
  TTransporteCurl& Transporte() { return FTransporte; }

  // Posts DataMsg (UTF-8) and appends the reply body to Resp. A status of 300 or more other than 500
  // fails; a 2xx or 500 body is delivered, and then a text/plain or text/html reply fails.
  void Execute(const std::string& DataMsg, std::string& Resp);
  // A GET of URL with the same certificate, proxy and time-outs (a service's "?wsdl"). Every HTTP reply
  // comes back, whatever its status and type, for the caller to judge; with none, raises
  // ESOAPHTTPException carrying the transport's facts.
  TRespostaHTTP Obter();

  // The real codes of the last post: HTTP status (0 without a reply) and libcurl code.
  int HTTPResultCode() const { return static_cast<int>(FTransporte.UltimoStatusHTTP()); }
  int InternalErrorCode() const { return FTransporte.UltimoCodigoCurl(); }
  // The body of the last post's reply, also when Execute failed on its status or its type (an error
  // page); empty when no reply came.
  const std::string& UltimoCorpo() const { return FUltimoCorpo; }

 private:
  std::string FProxy, FUserName, FPassword;
  int FConnectTimeout = 0, FSendTimeout = 0, FReceiveTimeout = 0;
  std::string FSoapAction, FURL;
  std::string FContentType = "text/xml; charset=utf-8";
  TTransporteCurl FTransporte;
  std::string FUltimoCorpo;

  void AjustarTransporte();
};

// "https" when the URL's scheme is http or https (any letter case), else empty; parsed by libcurl.
std::string EsquemaHttp(const std::string& url);

}  // namespace quorel
