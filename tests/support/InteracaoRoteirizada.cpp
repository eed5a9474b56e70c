/*
 * Answers password prompts from the FRespostas queue and counts selections. Every member that
 * touches the queue, the request list or the counter locks FTrava first, so several callers may
 * use one object at once.
 */
#include "tests/support/InteracaoRoteirizada.h"

namespace quorel::teste {

TInteracaoRoteirizada::TInteracaoRoteirizada(std::deque<std::optional<std::string>> Respostas)
    : FRespostas(std::move(Respostas)) {}

std::optional<TTextoSecreto> TInteracaoRoteirizada::PedirSenha(const TItemArmazem& Certificado) {
  const std::lock_guard l(FTrava);
  // The certificate is recorded before the answer is taken, so a cancel still counts as a request.
  FPedidos.push_back(Certificado);
  if (FRespostas.empty()) return std::nullopt;
  std::optional<std::string> r = std::move(FRespostas.front());
  FRespostas.pop_front();
  if (!r) return std::nullopt;
  TTextoSecreto s(*r);
  // The answer is copied into a TTextoSecreto, then the plain string is wiped.
  ApagarSegredo(*r);
  return s;
}

std::string TInteracaoRoteirizada::SelecionarCertificado(TArmazemCertificados& Armazem) {
  {
    const std::lock_guard l(FTrava);
    ++FSelecoes;
  }
  // Seletor runs outside the lock, so it can call Pedidos or Selecoes without deadlock.
  return Seletor ? Seletor(Armazem) : std::string();
}

void TInteracaoRoteirizada::Responder(std::optional<std::string> resposta) {
  const std::lock_guard l(FTrava);
  FRespostas.push_back(std::move(resposta));
}

std::vector<TItemArmazem> TInteracaoRoteirizada::Pedidos() const {
  const std::lock_guard l(FTrava);
  return FPedidos;
}

int TInteracaoRoteirizada::Selecoes() const {
  const std::lock_guard l(FTrava);
  return FSelecoes;
}

}  // namespace quorel::teste
