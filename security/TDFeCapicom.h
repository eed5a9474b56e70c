#pragma once
// The certificate back end of the facade: finds the user's certificate by serial number in the
// personal store (PKCS#12 folder, then PKCS#11 tokens) or opens ArquivoPFX with the password, keeps
// it loaded, answers the facade's certificate questions, lets the user pick one, and hands a token
// its PIN once per process. What a person is asked goes through the facade's interaction
// (security/InteracaoCertificado.h).

#include <memory>
#include <string>

#include "security/InteracaoCertificado.h"
#include "security/TArmazemCertificados.h"
#include "security/TCertificadoCarregado.h"
#include "security/TDFeSSLClass.h"
#include "security/TMaterialTLS.h"
#include "security/TZeltHTTPReqResp.h"
#include "security/TextoSecreto.h"

namespace quorel {

// Whether using this certificate's key needs a secret from the user: a store PFX its password, a
// token its PIN until it received one in this process.
bool ChavePedeSenha(const TCertificadoCarregado& Certificado);

inline constexpr const char* kMsgCertificadoNaoEncontrado = "Certificado Digital não encontrado!";

class TDFeCapicom : public TDFeSSLClass {
 public:
  explicit TDFeCapicom(TDFeSSL& ADFeSSL);
  ~TDFeCapicom() override;

  TDataHora CertDataVenc() override;
  TDataHora CertDataInicio() override;
  std::string CertNumeroSerie() override;
  std::string CertIssuerName() override;
  std::string CertCertificadora() override;
  std::string CertSubjectName() override;
  std::string CertRazaoSocial() override;
  std::string CertCNPJ() override;
  // Does not load: A1 without a held certificate.
  TSSLTipoCertificado CertTipo() override;

  void CarregarCertificado() override;
  void DescarregarCertificado() override;
  // Through the facade's interaction; without one, the base class's "not supported" error.
  std::string SelecionarCertificado() override;

  // The loaded certificate, its chain and its unlocked key, for the TLS client; loads on demand and
  // unlocks the key once per load (store PFX: the configured password, else the interaction's prompt,
  // whose cancel raises kMsgSenhaNaoInformada; token: the login made at load). Valid until the
  // certificate is unloaded.
  const TMaterialTLS* MaterialTLS() override;

  // Enveloped XML-DSig with the loaded certificate's key (PKCS#12 or token), schema validation by
  // file path, signature checking and digests (TDFeCapicomAssinatura.cpp).
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode,
                      const std::string& SelectionNamespaces, const std::string& IdSignature) override;
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) override;
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement, const std::string& SignatureNode,
                           const std::string& SelectionNamespaces) override;
  // With Assinar, the digest signed with the certificate's key.
  std::string CalcHash(std::string_view Dados, TSSLDgst Digest, bool Assinar) override;

  // Posts through PrepararEnvio and ExecutarEnvio; the content type defaults to application/soap+xml.
  std::string Enviar(const std::string& ConteudoXML, const std::string& URL, const std::string& SoapAction,
                     const std::string& MimeType) override;
  // The last codes of the back end's HTTPS client: HTTP status and transport (libcurl) error code.
  int HTTPResultCode() override;
  int InternalErrorCode() override;
  TFatosTransporte FatosTransporte() override;
  bool CertEmitidoPelaICPBrasil() override;
  // Configures the HTTPS client for one post (loads the certificate when UseCertificateHTTP).
  virtual void PrepararEnvio(const std::string& URL, const std::string& SoapAction);
  // Posts DataMsg; the reply body goes to Resp.
  virtual void ExecutarEnvio(const std::string& DataMsg, std::string& Resp);

  int StoreLocation() const { return FStoreLocation; }
  void SetStoreLocation(int v) { FStoreLocation = v; }
  // Where the personal store lives; from the environment unless set.
  const TOpcoesArmazem& OpcoesArmazem() const { return FOpcoesArmazem; }
  void SetOpcoesArmazem(TOpcoesArmazem v);
  // The held certificate, or null.
  const TCertificadoCarregado* Certificado() const { return FCertificado.get(); }

 protected:
  // Loads when nothing is recorded as loaded; a failed load raises to the reader.
  void GarantirCertificadoCarregado();
  void LiberarCertificado() noexcept;
  void InformarPINDoToken();

  int FStoreLocation = 2;  // kept for configurations that set it; the store here has one location
  std::string FNumCertCarregado;
  std::string FRazaoSocial;
  std::string FCNPJ;
  std::string FCertificadora;
  std::unique_ptr<TCertificadoCarregado> FCertificado;
  std::unique_ptr<TMaterialTLS> FMaterialTLS;  // the unlocked key of the held certificate
  TOpcoesArmazem FOpcoesArmazem;
  TZeltHTTPReqResp FReqResp;  // the back end's own HTTPS client
  std::string FMimeType;      // content type of the current post

 private:
  std::unique_ptr<TCertificadoCarregado> CarregarDaFonte();
  // The certificate and unlocked key, loading them when needed.
  const TMaterialTLS& MaterialParaAssinar();
  TTextoSecreto SenhaParaChave();
};

}  // namespace quorel
