/*
 * Judges a certificate's validity at a given moment. It works out the days left, whether the
 * certificate has expired or is not yet valid, and whether it expires soon, then builds the row
 * text and the short expiry note. ValidadeDoCertificado feeds it the dates read from the TDFeSSL
 * certificate.
 */
#include "verificacao/TValidadeCertificado.h"

#include <chrono>

#include "security/TDFeSSL.h"
#include "xml/Fuso.h"

namespace quorel {

TValidadeCertificado AvaliarValidade(TDataHora Vencimento, TDataHora Agora, TDataHora Inicio, int DiasAviso) {
  TValidadeCertificado v;
  v.Inicio = Inicio;
  v.Vencimento = Vencimento;
  v.TextoVencimento = DataBR(Vencimento);
  // The difference of the Data() values, floored to whole days. Two days apart gives 2, and one
  // day past expiry gives -1.
  const auto dias = std::chrono::floor<std::chrono::days>(Vencimento.Data() - Agora.Data());
  v.DiasParaVencer = static_cast<int>(dias.count());
  // Expiry compares only the Data() values, so on its expiry day a certificate is still usable,
  // with DiasParaVencer 0 ("vence hoje"). The start date, by contrast, is compared in full, and an
  // empty Inicio skips that check.
  v.Vencido = Agora.Data() > Vencimento.Data();
  v.AindaNaoValido = !Inicio.Vazia() && Agora < Inicio;
  // Only a usable certificate can be expiring soon; an expired one never is.
  v.VenceEmBreve = v.Utilizavel() && v.DiasParaVencer <= DiasAviso;
  return v;
}

TValidadeCertificado ValidadeDoCertificado(TDFeSSL& ssl, TDataHora Agora) {
  const TDataHora vencimento = ssl.CertDataVenc();
  // Uses the default warning window of AvaliarValidade.
  return AvaliarValidade(vencimento, Agora, ssl.CertDataInicio());
}

std::string TValidadeCertificado::Aviso() const {
  if (!VenceEmBreve) return {};
  if (DiasParaVencer == 0) return "vence hoje";
  if (DiasParaVencer == 1) return "vence em 1 dia";
  return "vence em " + std::to_string(DiasParaVencer) + " dias";
}

std::string TValidadeCertificado::Texto() const {
  // An expired certificate is reported even when its start date also lies ahead.
  if (Vencido) return "Certificado: Vencido em " + TextoVencimento;
  if (AindaNaoValido) return "Certificado ainda não válido: " + TextoInicio();
  return "Certificado: Válido! Vencendo em " + TextoVencimento;
}

std::string TValidadeCertificado::TextoInicio() const {
  if (!AindaNaoValido) return {};
  return "válido a partir de " + DataHoraBR(Inicio, "DD/MM/YYYY hh:nn");
}

}  // namespace quorel
