#pragma once
// Whether a certificate counts as valid at a given moment, and whether it is about to expire. The
// expiry rule compares calendar days: on the expiry day itself the certificate is valid. The start
// (notBefore) is compared to the minute: before it the certificate is refused by every server, and
// the checks treat it as they treat an expired one.

#include <string>

#include "xml/DataHora.h"

namespace quorel {

class TDFeSSL;

// A valid certificate this many days (or fewer) from its expiry day is flagged.
inline constexpr int kDiasAvisoVencimento = 30;

struct TValidadeCertificado {
  TDataHora Inicio;  // zero when unknown
  TDataHora Vencimento;
  std::string TextoVencimento;  // DD/MM/YYYY
  bool Vencido = false;         // today is later than the expiry day
  bool AindaNaoValido = false;  // now is before the start
  int DiasParaVencer = 0;       // calendar days from today to the expiry day; negative once expired
  bool VenceEmBreve = false;    // valid and at most kDiasAvisoVencimento days to go

  // Neither expired nor before its start: status calls may go out with it.
  bool Utilizavel() const { return !Vencido && !AindaNaoValido; }
  // "vence hoje", "vence em 1 dia", "vence em N dias"; empty unless VenceEmBreve.
  std::string Aviso() const;
  // "válido a partir de DD/MM/YYYY hh:mm"; empty unless AindaNaoValido.
  std::string TextoInicio() const;
  // The certificate check's text: "Certificado: Vencido em DD/MM/YYYY", "Certificado ainda não válido:
  // válido a partir de DD/MM/YYYY hh:mm" or "Certificado: Válido! Vencendo em DD/MM/YYYY".
  std::string Texto() const;
};

TValidadeCertificado AvaliarValidade(TDataHora Vencimento, TDataHora Agora, TDataHora Inicio = {},
                                     int DiasAviso = kDiasAvisoVencimento);

// The validity of the certificate the facade holds, now. Raises what reading the certificate raises.
TValidadeCertificado ValidadeDoCertificado(TDFeSSL& ssl, TDataHora Agora);

}  // namespace quorel
