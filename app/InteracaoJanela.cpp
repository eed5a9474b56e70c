/*
 * Answers the certificate back end on behalf of the window. PedirSenha goes through FPedido, which
 * calls Perguntar to show the prompt and shares the answer for the run. SelecionarCertificado
 * hands the picker to the presenter.
 */
#include "app/InteracaoJanela.h"

#include <QWidget>

#include "app/Aparencia.h"
#include "app/Apresentador.h"

namespace quorel::app {

TInteracaoJanela::TInteracaoJanela(QWidget* Janela, std::shared_ptr<TApresentador> Apresentador)
    : FJanela(Janela),
      FApresentador(std::move(Apresentador)),
      FPedido(Janela, [this](const TItemArmazem& c) { return Perguntar(c); }) {}

std::optional<TTextoSecreto> TInteracaoJanela::PedirSenha(const TItemArmazem& Certificado) {
  return FPedido.Obter(Certificado);
}

std::string TInteracaoJanela::SelecionarCertificado(TArmazemCertificados& Armazem) {
  // FJanela is a QPointer, so a window that has been destroyed is passed as a null parent.
  return FApresentador->EscolherCertificado(FJanela.data(), Armazem);
}

std::optional<TTextoSecreto> TInteracaoJanela::Perguntar(const TItemArmazem& c) {
  // A3 certificates ask for the token's PIN and all others for the A1 password; only the wording
  // differs.
  const bool token = c.Tipo == TSSLTipoCertificado::tpcA3;
  const QString titular = TextoSeguro(c.RazaoSocial.empty() ? c.SubjectName : c.RazaoSocial, 200);
  std::optional<QString> resposta = FApresentador->PedirSenha(
      FJanela.data(),
      token ? QStringLiteral("PIN do certificado A3") : QStringLiteral("Senha do certificado A1"),
      (token ? QStringLiteral("PIN do token do certificado de ")
             : QStringLiteral("Senha do certificado de ")) +
          titular + QLatin1Char(':'));
  // Cancelling returns nullopt. Empty text is still an answer and becomes an empty secret.
  if (!resposta) return std::nullopt;
  return SegredoDaResposta(*resposta);
}

}  // namespace quorel::app
