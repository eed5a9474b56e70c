#pragma once
// What the system shows of a certificate, rendered as the Windows certificate store does.

#include <openssl/x509.h>

#include <string>
#include <string_view>

#include "xml/DataHora.h"

namespace quorel {

struct TFatosCertificado {
  std::string NumeroSerie;  // NumeroSerieWindows
  std::string SubjectName;  // NomeWindows of the subject
  std::string IssuerName;   // NomeWindows of the issuer
  TDataHora DataInicio;     // DataInicioLocal
  TDataHora DataVenc;       // DataVencimentoLocal
  std::string CNPJ;         // CNPJDoCertificado
};

TFatosCertificado LerFatosCertificado(const X509& cert);

// The serial number as upper-case hexadecimal of its encoded bytes, without separators. The sign
// byte stays: a serial whose first byte has the high bit set reads "00A1B2…", as Windows shows it.
std::string NumeroSerieWindows(const X509& cert);

// Whether two serial-number texts name the same serial: compared without letter case, blanks and
// leading zero bytes, so "a1b2…" (openssl's form) finds "00A1B2…".
bool MesmoNumeroSerie(std::string_view a, std::string_view b);

// The distinguished name most specific first ("CN=…, OU=…, O=…, C=BR"), with Windows' short names
// (S= for the state, E= for the e-mail), members of one RDN joined by " + ", and a value holding a
// separator, a quote or edge blanks written in double quotes (inner quotes doubled).
std::string NomeWindows(const X509_NAME* nome);

// notAfter as local date-time (the machine's time zone at that instant); zero when unreadable.
TDataHora DataVencimentoLocal(const X509& cert);
// notBefore, likewise: the certificate is not valid before it.
TDataHora DataInicioLocal(const X509& cert);

// The CNPJ of the ICP-Brasil otherName 2.16.76.1.3.3 of the subject alternative name (OCTET STRING
// or any string form): fourteen positions of [0-9A-Z], letters kept. A certificate without that
// entry, or whose entry holds no CNPJ, falls back to the fourteen positions after the ":" of the
// subject's CN, when they are a CNPJ's; otherwise empty. Lower case is no CNPJ.
std::string CNPJDoCertificado(const X509& cert);

}  // namespace quorel
