/*
 * Holds the certificate source (PFX path or bytes, serial number, password), the proxy, time-out
 * and verification settings, and forwards signing, posting and certificate work to the back end in
 * FSSLClass. Each setter that changes the certificate source returns early when the value is
 * unchanged, and otherwise unloads the held certificate so that the next use loads from the new
 * source. SetSSLLib swaps the back end through CriarSSLClass, while Clear returns to the defaults
 * with a plain TDFeSSLClass.
 */
#include "security/TDFeSSL.h"

#include <utility>

#include "security/FabricaSSL.h"
#include "security/TTransporteCurl.h"
#include "xml/CNPJ.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"

namespace quorel {

// Removes every space, upper-cases and trims: "3a 4f" becomes "3A4F".
std::string NormalizarNumeroSerie(std::string_view numeroSerie) {
  return Aparar(Maiusculas(RemoverTexto(numeroSerie, " ")));
}

TDFeSSL::TDFeSSL() {
  Clear();
}

TDFeSSL::~TDFeSSL() {
  if (!FSSLClass) return;
  try {
    FSSLClass->DescarregarCertificado();
  } catch (...) {
    // Releasing a certificate while being destroyed has no one left to report to.
  }
}

void TDFeSSL::Clear() {
  FArquivoPFX.clear();
  FDadosPFX.clear();
  FNumeroSerie.clear();
  FProxyHost.clear();
  FProxyPass.clear();
  FProxyPort.clear();
  FProxyUser.clear();
  FSenha.Limpar();
  FNameSpaceURI.clear();
  FSSLLib = TSSLLib::libNone;
  // Defaults: a time-out of 5000, no server verification, and the certificate used for HTTPS.
  FTimeOut = 5000;
  FVerificarServidor = false;
  FUseCertificateHTTP = true;
  FSSLClass.reset();
  FSSLClass = std::make_unique<TDFeSSLClass>(*this);
}

void TDFeSSL::SetSSLLib(TSSLLib v) {
  // Choosing the current library keeps the back end and its loaded certificate.
  if (v == FSSLLib) return;
  // The old back end goes first: a certificate back end releases its certificate as it dies.
  FSSLClass.reset();
  FSSLClass = CriarSSLClass(v, *this);
  FSSLLib = v;
}

void TDFeSSL::SetSSLClass(std::unique_ptr<TDFeSSLClass> backEnd) {
  // A null back end is ignored and the current one kept.
  if (!backEnd) return;
  FSSLClass = std::move(backEnd);
}

void TDFeSSL::SetArquivoPFX(const std::string& v) {
  if (v == FArquivoPFX) return;
  FArquivoPFX = v;
  // Choosing a file drops any PFX bytes, but SetDadosPFX leaves the file path in place, and
  // TDFeCapicom then loads from that file.
  FDadosPFX.clear();
  DescarregarCertificado();
}

void TDFeSSL::SetDadosPFX(const std::string& v) {
  if (v == FDadosPFX) return;
  FDadosPFX = v;
  DescarregarCertificado();
}

void TDFeSSL::SetNumeroSerie(const std::string& v) {
  // Compared as given, before normalising: "3a 4f" differs from a stored "3A4F" and unloads again.
  if (v == FNumeroSerie) return;
  FNumeroSerie = NormalizarNumeroSerie(v);
  DescarregarCertificado();
}

void TDFeSSL::SetSenha(std::string_view v) {
  if (FSenha.Definir(v)) DescarregarCertificado();
}

std::string TDFeSSL::Enviar(const std::string& ConteudoXML, const std::string& URL,
                            const std::string& SoapAction, const std::string& MimeType) {
  return FSSLClass->Enviar(ConteudoXML, URL, SoapAction, MimeType);
}

TRespostaHTTP TDFeSSL::Obter(const std::string& URL) {
  return FSSLClass->Obter(URL);
}

bool TDFeSSL::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                  const std::string& infElement, const std::string& SignatureNode,
                                  const std::string& SelectionNamespaces) {
  // Cleared here so that a back end which reports nothing leaves no earlier message.
  MsgErro.clear();
  return FSSLClass->VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode, SelectionNamespaces);
}

std::string TDFeSSL::SelecionarCertificado() {
  std::string numero = FSSLClass->SelecionarCertificado();
  // An empty result means nothing was chosen, and the held certificate is kept.
  if (!numero.empty()) FSSLClass->CarregarCertificado();
  return numero;
}

void TDFeSSL::ValidarCNPJCertificado(std::string_view CNPJDocumento) {
  const std::string doc = CaracteresCNPJ(CNPJDocumento);
  // Passes silently unless both the document and the certificate give 14 characters. Otherwise the
  // document's CNPJ is checked first, then only the first 8 characters must match, so two branches
  // of one company root pass.
  if (doc.size() != 14) return;  // a document issued to a CPF
  const std::string cert = CaracteresCNPJ(CertCNPJ());
  if (cert.size() != 14) return;
  if (const std::string erro = ErroCNPJ(doc); !erro.empty())
    throw EZeltDFeException("Erro CNPJ Documento: " + erro);
  if (doc.compare(0, 8, cert, 0, 8) != 0)
    throw EZeltDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

}  // namespace quorel
