#pragma once
// The window's answers to the certificate back end (security/InteracaoCertificado.h), put in the
// components' certificate settings: the password/PIN prompt and the picker, both shown through the
// presenter on the GUI thread, whichever thread asks. A run's components share one answer
// (TPedidoSenha): the person is asked once per run.

#include <QPointer>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "app/PedidoSenha.h"
#include "security/InteracaoCertificado.h"

class QWidget;

namespace quorel::app {

class TApresentador;

class TInteracaoJanela : public TInteracaoCertificado {
 public:
  TInteracaoJanela(QWidget* Janela, std::shared_ptr<TApresentador> Apresentador);

  // From any thread; the answer of this run once given. Never raises but for memory.
  std::optional<TTextoSecreto> PedirSenha(const TItemArmazem& Certificado) override;
  // On the GUI thread: the presenter's picker.
  std::string SelecionarCertificado(TArmazemCertificados& Armazem) override;

  // The prompt itself, on the GUI thread, answered now and kept nowhere (the panorama asks once per
  // engine); nullopt when cancelled.
  std::optional<TTextoSecreto> Perguntar(const TItemArmazem& Certificado);

  // A run begins: the answer kept is forgotten, and a stop requested on Parada gives up a prompt the
  // run waits for (its key then fails, the run ends as stopped).
  void NovaExecucao(std::stop_token Parada) { FPedido.NovaExecucao(std::move(Parada)); }
  // The run ended: its answer is wiped.
  void Esquecer() { FPedido.NovaExecucao(); }

 private:
  QPointer<QWidget> FJanela;
  std::shared_ptr<TApresentador> FApresentador;
  TPedidoSenha FPedido;
};

}  // namespace quorel::app
