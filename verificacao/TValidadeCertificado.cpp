#include "verificacao/TValidadeCertificado.h"

#include <chrono>

#include "xml/Fuso.h"

namespace quorel {

TValidadeCertificado AvaliarValidade(TDataHora Vencimento, TDataHora Agora, int DiasAviso) {
  TValidadeCertificado v;
  v.Vencimento = Vencimento;
  v.TextoVencimento = DataBR(Vencimento);
  const auto dias = std::chrono::floor<std::chrono::days>(Vencimento.Data() - Agora.Data());
  v.DiasParaVencer = static_cast<int>(dias.count());
  v.Vencido = Agora.Data() > Vencimento.Data();
  v.VenceEmBreve = !v.Vencido && v.DiasParaVencer <= DiasAviso;
  return v;
}

std::string TValidadeCertificado::Aviso() const {
  if (!VenceEmBreve) return {};
  if (DiasParaVencer == 0) return "vence hoje";
  if (DiasParaVencer == 1) return "vence em 1 dia";
  return "vence em " + std::to_string(DiasParaVencer) + " dias";
}

}  // namespace quorel
