// TDFeCapicomSoap's posting side: the SOAP transport configured and run for one post.

#include <string>

#include "security/TDFeCapicomSoap.h"
#include "security/TDFeSSL.h"

namespace quorel {
namespace {

bool TemTexto(const std::string& s) {
  return s.find_first_not_of(" \t\r\n") != std::string::npos;
}

}  // namespace

int TDFeCapicomSoap::HTTPResultCode() {
  return FIndyReqResp.HTTPResultCode();
}

int TDFeCapicomSoap::InternalErrorCode() {
  return FIndyReqResp.InternalErrorCode();
}

TFatosTransporte TDFeCapicomSoap::FatosTransporte() {
  return FIndyReqResp.Transporte().UltimosFatos();
}

std::string TDFeCapicomSoap::RespostaRecebida() {
  return FIndyReqResp.UltimoCorpo();
}

void TDFeCapicomSoap::PrepararEnvio(const std::string& URL, const std::string& SoapAction) {
  // The certificate first: one that cannot be loaded fails the post before anything is sent.
  const TMaterialTLS* material = FpDFeSSL.UseCertificateHTTP() ? MaterialTLS() : nullptr;
  // A proxy removed from the settings is removed here too; credentials given without a proxy host
  // are for the internet settings' proxy.
  const std::string& host = FpDFeSSL.ProxyHost();
  FIndyReqResp.SetProxy(host.empty() ? std::string() : host + ":" + FpDFeSSL.ProxyPort());
  FIndyReqResp.SetUserName(TemTexto(FpDFeSSL.ProxyUser()) ? FpDFeSSL.ProxyUser() : std::string());
  FIndyReqResp.SetPassword(TemTexto(FpDFeSSL.ProxyPass()) ? FpDFeSSL.ProxyPass() : std::string());
  FIndyReqResp.SetConnectTimeout(FpDFeSSL.TimeOut());
  FIndyReqResp.SetSendTimeout(FpDFeSSL.TimeOut());
  FIndyReqResp.SetReceiveTimeout(FpDFeSSL.TimeOut());
  FIndyReqResp.Transporte().SetMaterialTLS(material);
  FIndyReqResp.Transporte().SetVerificarServidor(FpDFeSSL.VerificarServidor());
  FIndyReqResp.Transporte().SetParada(FpDFeSSL.Parada());
  // SOAP 1.2 servers dispatch on the action of the Content-Type; some refuse a post without it.
  FIndyReqResp.SetContentType(FMimeType + "; charset=utf-8" +
                              (SoapAction.empty() ? std::string() : "; action=\"" + SoapAction + "\""));
  FIndyReqResp.SetSoapAction(SoapAction);
  FIndyReqResp.SetURL(URL);
  FURL = URL;
}

void TDFeCapicomSoap::ExecutarEnvio(const std::string& DataMsg, std::string& Resp) {
  FIndyReqResp.Execute(DataMsg, Resp);
}

TRespostaHTTP TDFeCapicomSoap::Obter(const std::string& URL) {
  PrepararEnvio(URL, {});
  return FIndyReqResp.Obter();
}

}  // namespace quorel
