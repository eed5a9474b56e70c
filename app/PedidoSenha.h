#pragma once
// The password/PIN prompt of a run, asked from the worker threads that need the key and answered
// on the GUI thread.
//
// A worker that needs the password hands the question to the GUI thread and blocks until the
// answer comes back (or the run is abandoned: the window closes). The answer is kept for the rest
// of the run, so the four components ask the user once; the next run asks again. A cancelled prompt
// stays cancelled for the whole run (the key's use then fails with a clear message); a PIN is
// never offered to a token a second time by this class.

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "security/TArmazemCertificados.h"
#include "security/TextoSecreto.h"

namespace quorel::app {

class TPedidoSenha {
 public:
  // Pergunta runs on the GUI thread (the thread of Contexto) and returns nullopt when cancelled.
  using TPergunta = std::function<std::optional<TTextoSecreto>(const TItemArmazem& Certificado)>;

  TPedidoSenha(QObject* Contexto, TPergunta Pergunta);
  ~TPedidoSenha();
  TPedidoSenha(const TPedidoSenha&) = delete;
  TPedidoSenha& operator=(const TPedidoSenha&) = delete;

  // The answer for this run: asked once (from any thread), then a copy of it. Never raises but for
  // memory.
  std::optional<TTextoSecreto> Obter(const TItemArmazem& Certificado);

  // A new run: the kept answer is wiped and the next Obter asks again. A stop requested on Parada
  // abandons the run (Abandonar).
  void NovaExecucao(std::stop_token Parada = {});
  // The run is abandoned: a worker waiting for the GUI gets nullopt now, and so does every later
  // Obter until NovaExecucao.
  void Abandonar();

 private:
  struct TEspera;
  std::optional<TTextoSecreto> PerguntarNaGui(const TItemArmazem& Certificado);
  void Esquecer();

  QPointer<QObject> FContexto;
  TPergunta FPergunta;

  std::mutex FPerguntaEmCurso;  // one question at a time; later askers reuse the answer
  std::mutex FTrava;            // guards what follows
  std::condition_variable FSinal;
  bool FAbandonada = false;
  bool FRespondida = false;
  std::string FSerie;
  std::optional<TTextoSecreto> FResposta;
  std::optional<std::stop_callback<std::function<void()>>> FAoParar;  // the run's stop abandons it
};

}  // namespace quorel::app
