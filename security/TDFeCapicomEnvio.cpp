// TDFeCapicom's posting side: Enviar (shared by both CAPICOM back ends) and the libCapicom client.

#include <string>

#include "security/TArmazemConfianca.h"
#include "security/TDFeCapicom.h"
#include "security/TDFeSSL.h"
#include "xml/Excecoes.h"

namespace quorel {

std::string TDFeCapicom::Enviar(const std::string& ConteudoXML, const std::string& URL,
                                const std::string& SoapAction, const std::string& MimeType) {
  FMimeType = MimeType.empty() ? "application/soap+xml" : MimeType;
  PrepararEnvio(URL, SoapAction);
  // The reply body's bytes as they came: UTF-8 text stays UTF-8, the readers decode it.
  std::string resposta;
  ExecutarEnvio(ConteudoXML, resposta);
  return resposta;
}

int TDFeCapicom::HTTPResultCode() {
  return FReqResp.HTTPResultCode();
}

int TDFeCapicom::InternalErrorCode() {
  return FReqResp.InternalErrorCode();
}

bool TDFeCapicom::CertEmitidoPelaICPBrasil() {
  GarantirCertificadoCarregado();
  // The ICP-Brasil intermediates are in the store: the certificate alone is enough to chain.
  return FCertificado &&
         TArmazemConfianca::ICPBrasil()->Encadeia(const_cast<X509*>(&FCertificado->Certificado()), nullptr);
}

TFatosTransporte TDFeCapicom::FatosTransporte() {
  return FReqResp.Transporte().UltimosFatos();
}

void TDFeCapicom::PrepararEnvio(const std::string& URL, const std::string& SoapAction) {
  FReqResp.SetCertificado(FpDFeSSL.UseCertificateHTTP() ? MaterialTLS() : nullptr);
  FReqResp.SetProxyHost(FpDFeSSL.ProxyHost());
  FReqResp.SetProxyPort(FpDFeSSL.ProxyPort());
  FReqResp.SetProxyUser(FpDFeSSL.ProxyUser());
  FReqResp.SetProxyPass(FpDFeSSL.ProxyPass());
  FReqResp.SetTimeOut(FpDFeSSL.TimeOut());
  FReqResp.Transporte().SetVerificarServidor(FpDFeSSL.VerificarServidor());
  FReqResp.Transporte().SetParada(FpDFeSSL.Parada());
  FReqResp.SetUrl(URL);
  FReqResp.SetSoapAction(SoapAction);
  FReqResp.SetMimeType(FMimeType);
}

void TDFeCapicom::ExecutarEnvio(const std::string& DataMsg, std::string& Resp) {
  try {
    Resp = FReqResp.Execute(DataMsg);
  } catch (const std::exception& e) {
    throw EZeltDFeException("Erro Interno: " + std::to_string(FReqResp.InternalErrorCode()) +
                                "\r\nErro HTTP: " + std::to_string(FReqResp.HTTPResultCode()) + "\r\n" +
                                e.what(),
                            DetalhesDaExcecao(&e));
  }
}

}  // namespace quorel
