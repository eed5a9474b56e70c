#pragma once
// A scripted person for the certificate back end (xca's PwDialogMock shape): answers password and PIN
// prompts from a queue, records what was asked, and picks through a function the test gives. Safe
// to call from several components at once.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "security/InteracaoCertificado.h"

namespace quorel::teste {

class TInteracaoRoteirizada : public TInteracaoCertificado {
 public:
  // Answers in order; nullopt, or an empty queue, is a cancel.
  explicit TInteracaoRoteirizada(std::deque<std::optional<std::string>> Respostas = {});

  std::optional<TTextoSecreto> PedirSenha(const TItemArmazem& Certificado) override;
  // Through Seletor; without one, a cancel.
  std::string SelecionarCertificado(TArmazemCertificados& Armazem) override;

  void Responder(std::optional<std::string> resposta);
  // The certificates a secret was asked for, in order.
  std::vector<TItemArmazem> Pedidos() const;
  int Selecoes() const;

  std::function<std::string(TArmazemCertificados&)> Seletor;

 private:
  mutable std::mutex FTrava;
  std::deque<std::optional<std::string>> FRespostas;
  std::vector<TItemArmazem> FPedidos;
  int FSelecoes = 0;
};

}  // namespace quorel::teste
