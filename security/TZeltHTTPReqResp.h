#pragma once
// The HTTPS client of the libCapicom back end (TDFeCapicom): posts with its own headers
// (Content-Type with charset, Accept-Charset, the SOAP action when given) and records the transport's
// error code and the HTTP status of the last post. It does not judge the reply's status.

#include <string>

#include "security/TTransporteCurl.h"
#include "xml/Excecoes.h"

namespace quorel {

// A post that got no reply, or an empty one: "Erro: Requisição não enviada." CR LF code " - " text,
// with the transport's facts.
class EZeltHTTPReqResp : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

class TZeltHTTPReqResp {
 public:
  TZeltHTTPReqResp() = default;

  // Not owned; null = no client certificate.
  void SetCertificado(const TMaterialTLS* material) { FTransporte.SetMaterialTLS(material); }
  void SetProxyHost(const std::string& v) { FProxyHost = v; }
  void SetProxyPort(const std::string& v) { FProxyPort = v; }
  void SetProxyUser(const std::string& v) { FProxyUser = v; }
  void SetProxyPass(const std::string& v) { FProxyPass = v; }
  // Milliseconds for connecting, sending and receiving each.
  void SetTimeOut(int v) { FTimeOut = v; }
  void SetUrl(const std::string& v) { FUrl = v; }
  void SetSoapAction(const std::string& v) { FSoapAction = v; }
  void SetMimeType(const std::string& v) { FMimeType = v; }
  const std::string& Charset() const { return FCharset; }

  TTransporteCurl& Transporte() { return FTransporte; }

  // Posts DataMsg and returns the reply body, whatever the HTTP status.
  std::string Execute(const std::string& DataMsg);

  int HTTPResultCode() const { return static_cast<int>(FTransporte.UltimoStatusHTTP()); }
  int InternalErrorCode() const { return FTransporte.UltimoCodigoCurl(); }

 private:
  std::string FProxyHost, FProxyPort, FProxyUser, FProxyPass;
  int FTimeOut = 0;
  std::string FUrl, FSoapAction, FMimeType;
  std::string FCharset = "utf-8";
  TTransporteCurl FTransporte;
};

}  // namespace quorel
