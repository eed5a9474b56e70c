// The expiry rule works on calendar days, and the warning window ends on the expiry day; before its
// start a certificate is not valid either.

#include <gtest/gtest.h>

#include "verificacao/TValidadeCertificado.h"

namespace quorel {
namespace {

TEST(ValidadeCertificado, RegraDoDiaDeVencimentoEJanelaDeAviso) {
  const TDataHora vence = TDataHora::De(2025, 7, 15, 9, 30);
  struct Caso {
    TDataHora agora;
    bool vencido;
    int dias;
    bool emBreve;
    const char* aviso;
  };
  const Caso casos[] = {
      {TDataHora::De(2025, 7, 15, 23, 59, 59), false, 0, true, "vence hoje"},  // after the hour, same day
      {TDataHora::De(2025, 7, 16, 0, 0, 0), true, -1, false, ""},
      {TDataHora::De(2025, 7, 14, 23, 0), false, 1, true, "vence em 1 dia"},
      {TDataHora::De(2025, 6, 15, 8, 0), false, 30, true, "vence em 30 dias"},
      {TDataHora::De(2025, 6, 14, 8, 0), false, 31, false, ""},
  };
  for (const Caso& c : casos) {
    const TValidadeCertificado v = AvaliarValidade(vence, c.agora);
    SCOPED_TRACE(v.DiasParaVencer);
    EXPECT_EQ(v.TextoVencimento, "15/07/2025");
    EXPECT_EQ(v.Vencido, c.vencido);
    EXPECT_EQ(v.DiasParaVencer, c.dias);
    EXPECT_EQ(v.VenceEmBreve, c.emBreve);
    EXPECT_EQ(v.Aviso(), c.aviso);
  }
}

// Before its start (to the minute, as every server checks it) a certificate is no more usable than an
// expired one, and says from when it will be.
TEST(ValidadeCertificado, AntesDoInicioNaoEhValido) {
  const TDataHora inicio = TDataHora::De(2025, 7, 16, 14, 5, 30);
  const TDataHora vence = TDataHora::De(2026, 7, 16, 14, 5);
  struct Caso {
    TDataHora agora;
    bool aindaNao;
    const char* texto;
  };
  const Caso casos[] = {
      {TDataHora::De(2025, 7, 15, 10, 0), true,
       "Certificado ainda não válido: válido a partir de 16/07/2025 14:05"},
      {TDataHora::De(2025, 7, 16, 14, 5, 29), true,
       "Certificado ainda não válido: válido a partir de 16/07/2025 14:05"},
      {inicio, false, "Certificado: Válido! Vencendo em 16/07/2026"},
      {TDataHora::De(2026, 7, 17, 0, 0), false, "Certificado: Vencido em 16/07/2026"},
  };
  for (const Caso& c : casos) {
    const TValidadeCertificado v = AvaliarValidade(vence, c.agora, inicio);
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(v.AindaNaoValido, c.aindaNao);
    EXPECT_EQ(v.Utilizavel(), std::string(c.texto).find("Válido!") != std::string::npos);
    EXPECT_EQ(v.Texto(), c.texto);
    EXPECT_FALSE(v.VenceEmBreve);
  }
  EXPECT_FALSE(AvaliarValidade(vence, TDataHora::De(2025, 1, 1)).AindaNaoValido) << "start unknown";
}

TEST(ValidadeCertificado, DataAusenteContaComoVencida) {
  EXPECT_TRUE(AvaliarValidade(TDataHora(), TDataHora::De(2025, 1, 1)).Vencido);
}

}  // namespace
}  // namespace quorel
