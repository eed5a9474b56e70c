/*
 * Lets worker threads get a certificate's password once per run from a prompt that runs on the GUI
 * thread. Obter lets one asker in at a time through FPerguntaEmCurso. It hands back a copy of the
 * kept answer when the serial matches, and otherwise calls PerguntarNaGui, which queues the prompt
 * and waits on FSinal until it is answered or the run is abandoned. NovaExecucao clears the kept
 * state and ties the run's stop token to Abandonar.
 */
#include "app/PedidoSenha.h"

#include <QThread>

namespace quorel::app {

namespace {

std::optional<TTextoSecreto> Copia(const std::optional<TTextoSecreto>& s) {
  if (!s) return std::nullopt;
  // Each caller gets its own copy, so the kept answer remains for later askers.
  return s->Copia();
}

}  // namespace

// One question in flight between a worker and the GUI thread.
struct TPedidoSenha::TEspera {
  bool Pronta = false;
  bool Desistiu = false;  // the worker stopped waiting: the GUI must not ask any more
  std::optional<TTextoSecreto> Resposta;
};

TPedidoSenha::TPedidoSenha(QObject* Contexto, TPergunta Pergunta)
    : FContexto(Contexto), FPergunta(std::move(Pergunta)) {}

TPedidoSenha::~TPedidoSenha() {
  // The stop callback is removed first, so it cannot fire while the object is being torn down.
  FAoParar.reset();
  Abandonar();
  Esquecer();
}

std::optional<TTextoSecreto> TPedidoSenha::Obter(const TItemArmazem& Certificado) {
  std::lock_guard<std::mutex> umaPorVez(FPerguntaEmCurso);
  {
    std::lock_guard<std::mutex> l(FTrava);
    if (FAbandonada) return std::nullopt;
    // A different serial asks again and replaces the kept answer.
    if (FRespondida && FSerie == Certificado.NumeroSerie) return Copia(FResposta);
  }
  std::optional<TTextoSecreto> resposta = PerguntarNaGui(Certificado);
  std::lock_guard<std::mutex> l(FTrava);
  FRespondida = true;
  FSerie = Certificado.NumeroSerie;
  FResposta = std::move(resposta);
  return Copia(FResposta);
}

std::optional<TTextoSecreto> TPedidoSenha::PerguntarNaGui(const TItemArmazem& Certificado) {
  QObject* contexto = FContexto.data();
  if (!contexto) return std::nullopt;
  // On the GUI thread the prompt runs directly; waiting there would block the very loop that must
  // run the queued prompt.
  if (QThread::currentThread() == contexto->thread()) return FPergunta(Certificado);

  auto espera = std::make_shared<TEspera>();
  TPergunta pergunta = FPergunta;
  // Queued to the GUI thread; dropped unanswered if the context object is destroyed first.
  QMetaObject::invokeMethod(
      contexto,
      [this, espera, pergunta, Certificado] {
        {
          std::lock_guard<std::mutex> l(FTrava);
          if (espera->Desistiu) return;
        }
        std::optional<TTextoSecreto> r = pergunta(Certificado);
        std::lock_guard<std::mutex> l(FTrava);
        // An answer that arrives after the worker gave up is dropped, not stored.
        if (!espera->Desistiu) espera->Resposta = std::move(r);
        espera->Pronta = true;
        FSinal.notify_all();
      },
      Qt::QueuedConnection);

  std::unique_lock<std::mutex> l(FTrava);
  FSinal.wait(l, [&] { return espera->Pronta || FAbandonada; });
  // Marks the question as given up, so a prompt still queued will be skipped.
  espera->Desistiu = true;
  if (!espera->Pronta) return std::nullopt;
  std::optional<TTextoSecreto> r = std::move(espera->Resposta);
  espera->Resposta.reset();
  return r;
}

void TPedidoSenha::NovaExecucao(std::stop_token Parada) {
  FAoParar.reset();
  {
    std::lock_guard<std::mutex> l(FTrava);
    FAbandonada = false;
    FResposta.reset();
    FRespondida = false;
    FSerie.clear();
  }
  // Emplaced last: if a stop was already requested, Abandonar runs at once, after the reset above.
  FAoParar.emplace(std::move(Parada), std::function<void()>([this] { Abandonar(); }));
}

void TPedidoSenha::Abandonar() {
  std::lock_guard<std::mutex> l(FTrava);
  FAbandonada = true;
  FSinal.notify_all();
}

void TPedidoSenha::Esquecer() {
  std::lock_guard<std::mutex> l(FTrava);
  FResposta.reset();
}

}  // namespace quorel::app
