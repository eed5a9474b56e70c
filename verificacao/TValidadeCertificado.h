#pragma once
// Whether a certificate still counts as valid on a given day, and whether it is about to expire.
// The rule compares calendar days: on the expiry day itself the certificate is valid.

#include <string>

#include "xml/DataHora.h"

namespace quorel {

// A valid certificate this many days (or fewer) from its expiry day is flagged.
inline constexpr int kDiasAvisoVencimento = 30;

struct TValidadeCertificado {
  TDataHora Vencimento;
  std::string TextoVencimento;  // DD/MM/YYYY
  bool Vencido = false;         // today is later than the expiry day
  int DiasParaVencer = 0;       // calendar days from today to the expiry day; negative once expired
  bool VenceEmBreve = false;    // valid and at most kDiasAvisoVencimento days to go

  // "vence hoje", "vence em 1 dia", "vence em N dias"; empty unless VenceEmBreve.
  std::string Aviso() const;
};

TValidadeCertificado AvaliarValidade(TDataHora Vencimento, TDataHora Agora,
                                     int DiasAviso = kDiasAvisoVencimento);

}  // namespace quorel
