#pragma once
// Base of the facade's back ends. Every operation has a default here: the certificate readers
// answer empty values, the engines raise "not supported". Back ends override what they provide.

#include <string>
#include <string_view>

#include "security/FatosTransporte.h"
#include "security/TiposSSL.h"
#include "xml/DataHora.h"

namespace quorel {

class TDFeSSL;
struct TMaterialTLS;
struct TRespostaHTTP;

class TDFeSSLClass {
 public:
  // The back end keeps a plain reference to its owning facade, through which it reads the settings.
  explicit TDFeSSLClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLClass();
  TDFeSSLClass(const TDFeSSLClass&) = delete;
  TDFeSSLClass& operator=(const TDFeSSLClass&) = delete;

  // True while the back end counts a certificate as loaded; reading it never loads anything.
  bool CertificadoLido() const { return FpCertificadoLido; }

  // Certificate readers (a certificate back end loads the certificate on demand).
  virtual TDataHora CertDataVenc();
  // The start of the certificate's validity (notBefore); zero when the back end holds none.
  virtual TDataHora CertDataInicio();
  virtual std::string CertNumeroSerie();
  virtual std::string CertIssuerName();
  virtual std::string CertCertificadora();
  virtual std::string CertSubjectName();
  virtual std::string CertRazaoSocial();
  virtual std::string CertCNPJ();
  virtual int HTTPResultCode();
  virtual int InternalErrorCode();
  // What the transport learned about the last post (codes, phase, what the server proved); empty
  // when the back end posts nothing.
  virtual TFatosTransporte FatosTransporte();
  // The certificate chains to an ICP-Brasil root (the roots and intermediates shipped with the
  // program); false without a certificate.
  virtual bool CertEmitidoPelaICPBrasil();
  // The body the last post received, even when Enviar failed on it (an error page); empty when none.
  virtual std::string RespostaRecebida();
  virtual TSSLTipoCertificado CertTipo();

  // The empty XML-Signature template of one line; IdSignature is written right after the namespace.
  virtual std::string MontarElementoSignature(std::string_view URI, bool IncluirX509,
                                              std::string_view IdSignature);
  // The template put right before the last closing tag of docElement, whatever followed that tag
  // dropped; the reference is the value of the first Id= attribute from the 6th character on.
  std::string InserirElementoSignature(std::string_view ConteudoXML, bool IncluirX509,
                                       std::string_view docElement, std::string_view IdSignature);
  // Tidies what a signing engine returned: a declaration that is not UTF-8 goes, line breaks go, one
  // certificate element is left (CertificadoDER, the Base64 text, when given) and the blanks of the
  // signature value and key info go.
  static std::string NormalizarXMLAssinado(std::string_view ConteudoXML, std::string_view CertificadoDER);

  virtual std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                              const std::string& infElement, const std::string& SignatureNode,
                              const std::string& SelectionNamespaces, const std::string& IdSignature);
  // Posts the SOAP envelope to URL and returns the reply body.
  virtual std::string Enviar(const std::string& ConteudoXML, const std::string& URL,
                             const std::string& SoapAction, const std::string& MimeType);
  // A GET of URL as posts go (client certificate, proxy, time-out, server trust); every HTTP reply
  // comes back whatever its status. Raises when none came (with the transport's facts) or, here,
  // that the back end does not support it.
  virtual TRespostaHTTP Obter(const std::string& URL);
  virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  virtual bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                   const std::string& infElement, const std::string& SignatureNode,
                                   const std::string& SelectionNamespaces);
  // The raw digest (or signature, when Assinar) of the bytes.
  virtual std::string CalcHash(std::string_view Dados, TSSLDgst Digest, bool Assinar);
  virtual void CarregarCertificado();
  virtual void DescarregarCertificado();
  // Lets the user pick a certificate; returns its serial number, empty when none was picked.
  virtual std::string SelecionarCertificado();

  // The loaded certificate, chain and key for a TLS client (loads on demand); nullptr when the back
  // end has no certificate material.
  virtual const TMaterialTLS* MaterialTLS();

  // The run-time class name of this back end, as error messages show it.
  std::string NomeClasse() const;

  // Names cut out of certificate names ("CN=NOME:CNPJ, OU=..., O=..., C=BR"). The CNPJ is the letters
  // and digits of the 14 characters after the CN's ":" (an alphanumeric CNPJ keeps its letters).
  static std::string ExtrairRazaoSocialDoSubject(std::string_view Subject);
  static std::string ExtrairCertificadoraDoIssuer(std::string_view Issuer);
  static std::string ExtrairCNPJDoSubject(std::string_view Subject);

 protected:
  TDFeSSL& FpDFeSSL;
  bool FpCertificadoLido = false;
};

}  // namespace quorel
