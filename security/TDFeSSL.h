#pragma once
// The certificate and transport facade of a fiscal-document component. It holds the certificate,
// proxy and time-out settings and forwards every operation to exactly one back end chosen by SSLLib.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "security/InteracaoCertificado.h"
#include "security/SenhaEmbaralhada.h"
#include "security/TDFeSSLClass.h"
#include "security/TiposSSL.h"
#include "xml/DataHora.h"

namespace quorel {

// Hook called before signing; it may change ConteudoXML.
using TDFeSSLAntesDeAssinar =
    std::function<void(std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                       const std::string& SignatureNode, const std::string& SelectionNamespaces,
                       const std::string& IdSignature)>;

// A certificate serial number as the facade keeps it: blanks removed, upper case, trimmed.
std::string NormalizarNumeroSerie(std::string_view numeroSerie);

class TDFeSSL {
 public:
  TDFeSSL();
  ~TDFeSSL();
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  // Empties every setting (the hooks AntesDeAssinar and Interacao excepted) and installs a base-class
  // back end.
  void Clear();

  // --- back end ---
  TSSLLib SSLLib() const { return FSSLLib; }
  // A new value replaces the back end (releasing its certificate); the same value changes nothing.
  void SetSSLLib(TSSLLib v);
  TDFeSSLClass& SSLClass() const { return *FSSLClass; }
  // Installs a back end directly, keeping SSLLib (tests put their own back end here).
  void SetSSLClass(std::unique_ptr<TDFeSSLClass> backEnd);

  // --- certificate source (each change unloads the certificate) ---
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& v);  // also empties DadosPFX
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& v);
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  void SetNumeroSerie(const std::string& v);  // stored without blanks, upper case
  // The clear password; held scrambled.
  TTextoSecreto Senha() const { return FSenha.Clara(); }
  void SetSenha(std::string_view v);
  // The scrambling key: the time at which the password was last set ("hhnnsszzz").
  const std::string& K() const { return FSenha.Chave(); }
  // Who answers the back end's questions to a person (password or PIN, the picker); null: nobody.
  const std::shared_ptr<TInteracaoCertificado>& Interacao() const { return FInteracao; }
  void SetInteracao(std::shared_ptr<TInteracaoCertificado> v) { FInteracao = std::move(v); }

  // --- plain settings ---
  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& v) { FProxyHost = v; }
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& v) { FProxyPort = v; }
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& v) { FProxyUser = v; }
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& v) { FProxyPass = v; }
  std::int32_t TimeOut() const { return FTimeOut; }
  void SetTimeOut(std::int32_t v) { FTimeOut = v; }
  // Strict mode of the posts: a server that did not prove itself fails the post (see
  // TTransporteCurl::SetVerificarServidor). Off by default: its trust is only recorded.
  bool VerificarServidor() const { return FVerificarServidor; }
  void SetVerificarServidor(bool v) { FVerificarServidor = v; }
  // A stop requested on this token ends the post under way and refuses the next ones (see
  // TTransporteCurl::SetParada); the default token is never stopped.
  const std::stop_token& Parada() const { return FParada; }
  void SetParada(std::stop_token v) { FParada = std::move(v); }
  const std::string& NameSpaceURI() const { return FNameSpaceURI; }
  void SetNameSpaceURI(const std::string& v) { FNameSpaceURI = v; }
  bool UseCertificateHTTP() const { return FUseCertificateHTTP; }
  void SetUseCertificateHTTP(bool v) { FUseCertificateHTTP = v; }
  const TDFeSSLAntesDeAssinar& AntesDeAssinar() const { return FAntesDeAssinar; }
  void SetAntesDeAssinar(TDFeSSLAntesDeAssinar v) { FAntesDeAssinar = std::move(v); }

  // --- certificate facts, answered by the back end ---
  bool CertificadoLido() const { return FSSLClass->CertificadoLido(); }
  std::string CertNumeroSerie() { return FSSLClass->CertNumeroSerie(); }
  TDataHora CertDataVenc() { return FSSLClass->CertDataVenc(); }
  TDataHora CertDataInicio() { return FSSLClass->CertDataInicio(); }
  std::string CertCertificadora() { return FSSLClass->CertCertificadora(); }
  std::string CertIssuerName() { return FSSLClass->CertIssuerName(); }
  std::string CertSubjectName() { return FSSLClass->CertSubjectName(); }
  std::string CertRazaoSocial() { return FSSLClass->CertRazaoSocial(); }
  std::string CertCNPJ() { return FSSLClass->CertCNPJ(); }
  TSSLTipoCertificado CertTipo() { return FSSLClass->CertTipo(); }
  int HTTPResultCode() { return FSSLClass->HTTPResultCode(); }
  int InternalErrorCode() { return FSSLClass->InternalErrorCode(); }
  TFatosTransporte FatosTransporte() { return FSSLClass->FatosTransporte(); }
  bool CertEmitidoPelaICPBrasil() { return FSSLClass->CertEmitidoPelaICPBrasil(); }
  std::string RespostaRecebida() { return FSSLClass->RespostaRecebida(); }

  // --- operations ---
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode = {},
                      const std::string& SelectionNamespaces = {}, const std::string& IdSignature = {});
  // Posts the envelope through the back end and returns the reply unchanged.
  std::string Enviar(const std::string& ConteudoXML, const std::string& URL, const std::string& SoapAction,
                     const std::string& MimeType = {});
  // A GET through the back end, as posts go (TDFeSSLClass::Obter).
  TRespostaHTTP Obter(const std::string& URL);
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement = {}, const std::string& SignatureNode = {},
                           const std::string& SelectionNamespaces = {});
  // Hashes everything the stream still holds.
  std::string CalcHash(std::istream& AStream, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assinar = false);
  std::string CalcHash(std::string_view BinaryString, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assinar = false);
  // Hashes the lines as a saved text list: each line followed by CR LF.
  std::string CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assinar = false);
  std::string CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assinar = false);
  void CarregarCertificado() { FSSLClass->CarregarCertificado(); }
  void DescarregarCertificado() { FSSLClass->DescarregarCertificado(); }
  // The picked serial number (empty when none); a picked certificate is loaded at once.
  std::string SelecionarCertificado();
  // Raises when the document's CNPJ root differs from the certificate's (a CPF document is skipped).
  void ValidarCNPJCertificado(std::string_view CNPJDocumento);

 private:
  TDFeSSLAntesDeAssinar FAntesDeAssinar;
  std::string FArquivoPFX;
  std::string FDadosPFX;
  std::string FNameSpaceURI;
  std::string FNumeroSerie;
  std::string FProxyHost;
  std::string FProxyPass;
  std::string FProxyPort;
  std::string FProxyUser;
  TSenhaEmbaralhada FSenha;  // password and its key FK
  std::shared_ptr<TInteracaoCertificado> FInteracao;
  std::unique_ptr<TDFeSSLClass> FSSLClass;
  TSSLLib FSSLLib = TSSLLib::libNone;
  std::int32_t FTimeOut = 5000;
  bool FVerificarServidor = false;
  std::stop_token FParada;
  bool FUseCertificateHTTP = true;
};

}  // namespace quorel
