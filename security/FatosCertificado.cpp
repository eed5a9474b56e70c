/*
 * Renders a certificate's serial number, names, validity dates and CNPJ in the forms the Windows
 * certificate store shows, and gathers them in one record. Names are walked entry by entry: each
 * attribute is mapped to a Windows key, and its value is converted to UTF-8 and quoted when
 * needed. Dates are read as UTC and converted to the local time zone. The CNPJ comes from the
 * subject alternative name first, and from the rendered subject as a fallback.
 */
#include "security/FatosCertificado.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

#include "security/OpenSSLPtr.h"
#include "security/TDFeSSLClass.h"
#include "xml/CNPJ.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::string_view kOidCNPJ = "2.16.76.1.3.3";

// High nibble first: byte 0xA1 becomes "A1".
std::string Hex(const unsigned char* p, std::size_t n) {
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    s += kHex[p[i] >> 4];
    s += kHex[p[i] & 0x0F];
  }
  return s;
}

// Windows' keys for the attribute types it knows; others are written "OID.<dotted>".
std::string ChaveAtributo(const ASN1_OBJECT* obj) {
  switch (OBJ_obj2nid(obj)) {
    case NID_commonName:
      return "CN";
    case NID_localityName:
      return "L";
    case NID_organizationName:
      return "O";
    case NID_organizationalUnitName:
      return "OU";
    case NID_pkcs9_emailAddress:
      return "E";
    case NID_countryName:
      return "C";
    case NID_stateOrProvinceName:
      return "S";
    case NID_streetAddress:
      return "STREET";
    case NID_title:
      return "T";
    case NID_givenName:
      return "G";
    case NID_initials:
      return "I";
    case NID_surname:
      return "SN";
    case NID_domainComponent:
      return "DC";
    case NID_serialNumber:
      return "SERIALNUMBER";
    case NID_postalCode:
      return "PostalCode";
    case NID_description:
      return "Description";
    default:
      break;
  }
  char oid[128];
  // The final argument 1 forces dotted numeric output, even for types OpenSSL knows by name.
  OBJ_obj2txt(oid, sizeof oid, obj, 1);
  return std::string("OID.") + oid;
}

// The attribute's value as UTF-8; a value that is not a string is written "#" + its DER in hex.
std::string ValorAtributo(const ASN1_STRING* v) {
  unsigned char* lido = nullptr;
  // On failure n is negative and lido stays null, so the owner frees nothing and the raw bytes are
  // shown in hex.
  const int n = ASN1_STRING_to_UTF8(&lido, v);
  const UniqueBufferOpenSSL<unsigned char> utf8(lido);
  if (n >= 0) return std::string(reinterpret_cast<char*>(utf8.get()), static_cast<std::size_t>(n));
  return "#" + Hex(ASN1_STRING_get0_data(v), static_cast<std::size_t>(ASN1_STRING_length(v)));
}

bool PrecisaAspas(std::string_view v) {
  // An empty value is quoted, so it shows as "" instead of vanishing.
  if (v.empty()) return true;
  if (v.front() == ' ' || v.back() == ' ') return true;
  return v.find_first_of(",+=\"\r\n<>#;") != std::string_view::npos;
}

void AcrescentarValor(std::string& s, const std::string& v) {
  if (!PrecisaAspas(v)) {
    s += v;
    return;
  }
  s += '"';
  for (const char c : v) {
    // Example: a"b is written "a""b".
    if (c == '"') s += '"';
    s += c;
  }
  s += '"';
}

// The value of an otherName when it is any string form ICP-Brasil certificates use.
std::string TextoDoOtherName(const ASN1_TYPE* valor) {
  if (!valor) return {};
  switch (valor->type) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_T61STRING:
    case V_ASN1_VISIBLESTRING: {
      const ASN1_STRING* s = valor->value.asn1_string;
      // The bytes are copied as stored, with no character-set conversion.
      return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                         static_cast<std::size_t>(ASN1_STRING_length(s)));
    }
    default:
      return {};
  }
}

TDataHora HoraLocal(const ASN1_TIME* momento) {
  std::tm utc{};
  // The ASN.1 time is read into a UTC broken-down time, timegm turns that into an instant, and
  // localtime_r reads the instant in the machine's zone.
  if (!momento || ASN1_TIME_to_tm(momento, &utc) != 1) return {};
  const std::time_t t = timegm(&utc);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  return TDataHora::De(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday), local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

std::string NumeroSerieWindows(const X509& cert) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(&cert);
  unsigned char* lido = nullptr;
  // i2d allocates lido and writes the whole DER, tag and length included.
  const int n = i2d_ASN1_INTEGER(serial, &lido);
  const UniqueBufferOpenSSL<unsigned char> der(lido);
  if (n <= 0) return {};
  const unsigned char* p = der.get();
  long tamanho = 0;
  int tag = 0;
  int classe = 0;
  std::string r;
  // Reading the header off leaves p at the content, sign byte included: serial 0xA1B2 encodes as
  // 02 03 00 A1 B2 and yields "00A1B2".
  if (!(ASN1_get_object(&p, &tamanho, &tag, &classe, n) & 0x80) && tag == V_ASN1_INTEGER)
    r = Hex(p, static_cast<std::size_t>(tamanho));
  return r;
}

bool MesmoNumeroSerie(std::string_view a, std::string_view b) {
  auto normal = [](std::string_view s) {
    std::string r = Maiusculas(RemoverTexto(s, " "));
    std::size_t i = 0;
    while (r.size() - i > 2 && r.compare(i, 2, "00") == 0) i += 2;
    return r.substr(i);
  };
  return normal(a) == normal(b);
}

std::string NomeWindows(const X509_NAME* nome) {
  std::string s;
  const int n = X509_NAME_entry_count(nome);
  int rdnAtual = -1;
  // Entries are kept in encoding order, usually most general first, so walking backwards turns
  // C=BR, O=X, CN=Y into "CN=Y, O=X, C=BR".
  for (int i = n - 1; i >= 0; --i) {
    const X509_NAME_ENTRY* e = X509_NAME_get_entry(nome, i);
    // Entries of one multi-valued RDN share a set number, and that chooses " + " over ", ".
    const int rdn = X509_NAME_ENTRY_set(e);
    if (!s.empty()) s += (rdn == rdnAtual) ? " + " : ", ";
    rdnAtual = rdn;
    s += ChaveAtributo(X509_NAME_ENTRY_get_object(e));
    s += '=';
    AcrescentarValor(s, ValorAtributo(X509_NAME_ENTRY_get_data(e)));
  }
  return s;
}

TDataHora DataVencimentoLocal(const X509& cert) {
  return HoraLocal(X509_get0_notAfter(&cert));
}

TDataHora DataInicioLocal(const X509& cert) {
  return HoraLocal(X509_get0_notBefore(&cert));
}

std::string CNPJDoCertificado(const X509& cert) {
  UniqueGENERAL_NAMES nomes(
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(&cert, NID_subject_alt_name, nullptr, nullptr)));
  // A missing or undecodable extension leaves nomes null and goes straight to the CN.
  for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
    const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes.get(), i);
    if (g->type != GEN_OTHERNAME) continue;
    char oid[64];
    OBJ_obj2txt(oid, sizeof oid, g->d.otherName->type_id, 1);
    if (kOidCNPJ != oid) continue;
    // Fourteen positions of letters and digits; an entry that holds no CNPJ leaves the CN to answer.
    if (std::string cnpj = CaracteresCNPJ(TextoDoOtherName(g->d.otherName->value)); FormaCNPJ(cnpj))
      return cnpj;
    // Only the first otherName with this OID is consulted; later entries are not tried.
    break;
  }
  // The fallback reads the Windows-style subject text, and its result is kept only when it has a
  // CNPJ's form.
  std::string doCN = TDFeSSLClass::ExtrairCNPJDoSubject(NomeWindows(X509_get_subject_name(&cert)));
  return FormaCNPJ(doCN) ? doCN : std::string();
}

TFatosCertificado LerFatosCertificado(const X509& cert) {
  TFatosCertificado f;
  f.NumeroSerie = NumeroSerieWindows(cert);
  f.SubjectName = NomeWindows(X509_get_subject_name(&cert));
  f.IssuerName = NomeWindows(X509_get_issuer_name(&cert));
  f.DataInicio = DataInicioLocal(cert);
  f.DataVenc = DataVencimentoLocal(cert);
  f.CNPJ = CNPJDoCertificado(cert);
  return f;
}

}  // namespace quorel
