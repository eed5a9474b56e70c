/*
 * Default behaviour for every back end. The certificate readers answer empty text, zero dates,
 * zero codes, false or the A1 type. The load and unload calls do nothing, so CertificadoLido stays
 * false. The engines raise EZeltDFeException naming the run-time class through NomeClasse. The
 * file also builds the unsigned XML-Signature template and cuts the holder name, issuing authority
 * and CNPJ out of certificate names; these three extraction helpers are static and use no back-end
 * state.
 */
#include "security/TDFeSSLClass.h"

#include "security/NomeClasse.h"
#include "security/TTransporteCurl.h"
#include "xml/CNPJ.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

// The XML-Signature namespace; the algorithm names below are appended to it, such as "rsa-sha1",
// "sha1" and "enveloped-signature".
constexpr std::string_view kXmlDsig = "http://www.w3.org/2000/09/xmldsig#";
// Inclusive canonicalization without comments, used both as CanonicalizationMethod and as the
// second Transform.
constexpr std::string_view kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

// Gives, for example, "\"Obter\" não suportado em: " followed by the back end's run-time class
// name.
std::string NaoSuportado(std::string_view operacao, const TDFeSSLClass& backEnd) {
  std::string msg = "\"";
  msg += operacao;
  msg += "\" não suportado em: ";
  msg += backEnd.NomeClasse();
  return msg;
}

// The first of the delimiters found at or after inicio (searched in order), else the end of the text.
std::size_t FimDoNome(std::string_view s, std::size_t inicio, std::string_view primeiro) {
  // The comma is used only when primeiro occurs nowhere at or after inicio; with neither present,
  // the name runs to the end of the text.
  std::size_t e = s.find(primeiro, inicio);
  if (e == std::string_view::npos) e = s.find(',', inicio);
  if (e == std::string_view::npos) e = s.size();
  return e;
}

}  // namespace

TDFeSSLClass::TDFeSSLClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLClass::~TDFeSSLClass() = default;

TDataHora TDFeSSLClass::CertDataVenc() {
  return {};
}
TDataHora TDFeSSLClass::CertDataInicio() {
  return {};
}
std::string TDFeSSLClass::CertNumeroSerie() {
  return {};
}
std::string TDFeSSLClass::CertIssuerName() {
  return {};
}
std::string TDFeSSLClass::CertCertificadora() {
  return {};
}
std::string TDFeSSLClass::CertSubjectName() {
  return {};
}
std::string TDFeSSLClass::CertRazaoSocial() {
  return {};
}
std::string TDFeSSLClass::CertCNPJ() {
  return {};
}
int TDFeSSLClass::HTTPResultCode() {
  return 0;
}
int TDFeSSLClass::InternalErrorCode() {
  return 0;
}
TFatosTransporte TDFeSSLClass::FatosTransporte() {
  return {};
}
bool TDFeSSLClass::CertEmitidoPelaICPBrasil() {
  return false;
}
TSSLTipoCertificado TDFeSSLClass::CertTipo() {
  // The base reports the A1 type even though it holds no certificate.
  return TSSLTipoCertificado::tpcA1;
}

std::string TDFeSSLClass::MontarElementoSignature(std::string_view URI, bool IncluirX509,
                                                  std::string_view IdSignature) {
  std::string s;
  s.reserve(800);
  // IdSignature is appended unquoted right after the namespace's closing quote. It must therefore
  // carry its own leading space and attribute, such as ' Id="S1"'; an empty value adds nothing.
  s.append("<Signature xmlns=\"").append(kXmlDsig).append("\"").append(IdSignature).append(">");
  s.append("<SignedInfo>");
  s.append("<CanonicalizationMethod Algorithm=\"").append(kC14N).append("\" />");
  s.append("<SignatureMethod Algorithm=\"").append(kXmlDsig).append("rsa-sha1\" />");
  s.append("<Reference URI=\"");
  // URI "NFe1" gives the reference "#NFe1", while an empty URI gives URI="", which refers to the
  // whole document.
  if (!URI.empty()) s.append("#").append(URI);
  s.append("\">");
  s.append("<Transforms>");
  s.append("<Transform Algorithm=\"").append(kXmlDsig).append("enveloped-signature\" />");
  s.append("<Transform Algorithm=\"").append(kC14N).append("\" />");
  s.append("</Transforms>");
  s.append("<DigestMethod Algorithm=\"").append(kXmlDsig).append("sha1\" />");
  // DigestValue and SignatureValue, like X509Certificate below, are left empty for the signing
  // engine to fill.
  s.append("<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>");
  s.append("<KeyInfo>");
  if (IncluirX509) s.append("<X509Data><X509Certificate></X509Certificate></X509Data>");
  s.append("</KeyInfo></Signature>");
  return s;
}

std::string TDFeSSLClass::Assinar(const std::string&, const std::string&, const std::string&,
                                  const std::string&, const std::string&, const std::string&) {
  throw EZeltDFeException(NomeClasse() + ".Assinar, não implementado");
}

std::string TDFeSSLClass::RespostaRecebida() {
  return {};
}

std::string TDFeSSLClass::Enviar(const std::string&, const std::string&, const std::string&,
                                 const std::string&) {
  throw EZeltDFeException(NomeClasse() + ".Enviar não implementado");
}

TRespostaHTTP TDFeSSLClass::Obter(const std::string&) {
  throw EZeltDFeException(NaoSuportado("Obter", *this));
}

bool TDFeSSLClass::Validar(const std::string&, const std::string&, std::string& MsgErro) {
  // MsgErro is emptied before the raise, so a caller that catches it sees no stale message.
  MsgErro.clear();
  throw EZeltDFeException(NaoSuportado("Validar", *this));
}

bool TDFeSSLClass::VerificarAssinatura(const std::string&, std::string&, const std::string&,
                                       const std::string&, const std::string&) {
  throw EZeltDFeException(NaoSuportado("ValidarAssinatura", *this));
}

std::string TDFeSSLClass::CalcHash(std::string_view, TSSLDgst, bool) {
  throw EZeltDFeException(NaoSuportado("CalcHash", *this));
}

// There is nothing to load, so FpCertificadoLido is never set by the base.
void TDFeSSLClass::CarregarCertificado() {}

void TDFeSSLClass::DescarregarCertificado() {}

std::string TDFeSSLClass::SelecionarCertificado() {
  throw EZeltDFeException(NaoSuportado("SelecionarCertificado", *this));
}

// nullptr tells a TLS client that this back end has no certificate, chain or key to offer.
const TMaterialTLS* TDFeSSLClass::MaterialTLS() {
  return nullptr;
}

std::string TDFeSSLClass::NomeClasse() const {
  return NomeClasseDe(*this);
}

std::string TDFeSSLClass::ExtrairRazaoSocialDoSubject(std::string_view Subject) {
  // For example, "CN=EMPRESA X:12345678000199, OU=..." gives "EMPRESA X". Unlike the issuer's
  // name, the result is not trimmed.
  const std::size_t p = Subject.find("CN=");
  if (p == std::string_view::npos) return {};
  const std::size_t e = FimDoNome(Subject, p, ":");
  return std::string(Subject.substr(p + 3, e - (p + 3)));
}

std::string TDFeSSLClass::ExtrairCertificadoraDoIssuer(std::string_view Issuer) {
  const std::size_t p = Issuer.find("CN=");
  if (p == std::string_view::npos) return {};
  // The name is cut at "RFB" or at the comma and then trimmed: "CN=AC EXEMPLO RFB v5, O=..." gives
  // "AC EXEMPLO".
  const std::size_t e = FimDoNome(Issuer, p, "RFB");
  return Aparar(Issuer.substr(p + 3, e - (p + 3)));
}

std::string TDFeSSLClass::ExtrairCNPJDoSubject(std::string_view Subject) {
  const std::size_t p = Subject.find("CN=");
  if (p == std::string_view::npos) return {};
  // A CN with no ":" after it yields no CNPJ at all.
  const std::size_t q = Subject.find(':', p);
  if (q == std::string_view::npos) return {};
  // At most 14 characters after the ":" are taken, and only their letters and digits remain:
  // ":12345678000199, OU" gives "12345678000199".
  return CaracteresCNPJ(CaracteresIniciais(Subject.substr(q + 1), 14));
}

}  // namespace quorel
