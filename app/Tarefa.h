#pragma once
// One background job of the window (KeePassXC's AsyncTask shape): a callable runs on a thread of its
// own with a stop token, and its result is handed to a callback on the thread of a context object
// (the GUI thread), through that object's event loop. Every blocking job of the window goes through
// here — the chain, the panorama's rounds, the history's writes and reads — so the GUI thread never
// waits on the network or on SQLite.
//
// A stop reaches the job through its token, which the callers hand down to the probe and the libcurl
// loop, so calls under way end at once. Parar requests it and waits for the thread: the result is
// then dropped, delivered or not. PedirParada only requests it: the job ends soon and its result is
// delivered as usual (a round that says it was cancelled). Starting a job while one runs stops that
// one first, as Parar does; destroying the TTarefa does the same.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

namespace quorel::app {

class TTarefa {
 public:
  TTarefa() = default;
  ~TTarefa() { Parar(); }
  TTarefa(const TTarefa&) = delete;
  TTarefa& operator=(const TTarefa&) = delete;

  // Runs Trabalho(std::stop_token) on a new thread; AoTerminar(result) — AoTerminar() for a job that
  // returns nothing — then runs on Contexto's thread, unless the job was stopped with Parar or
  // Contexto is gone by then. Trabalho must not raise. Returns the job's stop token (for what must
  // give up with it, such as a prompt the job waits for).
  template <class F, class C>
  std::stop_token Iniciar(QObject* Contexto, F Trabalho, C AoTerminar) {
    Parar();
    auto vigente = std::make_shared<std::atomic<bool>>(true);
    FVigente = vigente;
    FParada = std::stop_source();
    FEmExecucao = true;
    const std::stop_token parada = FParada.get_token();
    QPointer<QObject> contexto(Contexto);
    FThread = std::thread([this, vigente, parada, contexto, trabalho = std::move(Trabalho),
                           fim = std::move(AoTerminar)]() mutable {
      using R = std::invoke_result_t<F&, std::stop_token>;
      std::function<void()> entregar;
      if constexpr (std::is_void_v<R>) {
        trabalho(parada);
        entregar = [fim = std::move(fim)]() mutable { fim(); };
      } else {
        auto resultado = std::make_shared<R>(trabalho(parada));
        entregar = [fim = std::move(fim), resultado]() mutable { fim(std::move(*resultado)); };
      }
      QObject* alvo = contexto.data();
      if (!alvo || !*vigente) return;
      // Queued: dropped unrun if the context object is destroyed first.
      QMetaObject::invokeMethod(
          alvo,
          [this, vigente, entregar = std::move(entregar)] {
            if (!*vigente) return;  // stopped (or replaced) after the job ended
            Terminar();
            entregar();
          },
          Qt::QueuedConnection);
    });
    return parada;
  }

  bool EmExecucao() const { return FEmExecucao; }
  // The stop of the job under way: it ends soon and is delivered (see above).
  void PedirParada() { FParada.request_stop(); }
  // Stops the job under way and waits for its thread; its result is dropped. Nothing when none runs.
  void Parar() {
    if (FVigente) *FVigente = false;
    FParada.request_stop();
    Terminar();
  }

 private:
  void Terminar() {
    if (FThread.joinable()) FThread.join();
    FEmExecucao = false;
  }

  std::thread FThread;
  std::stop_source FParada{std::nostopstate};
  std::shared_ptr<std::atomic<bool>> FVigente;
  bool FEmExecucao = false;
};

}  // namespace quorel::app
