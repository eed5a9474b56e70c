/*
 * A fixed pool of worker threads takes queued change facts and runs the command with the inherited
 * environment plus those facts, reporting each result through FAoTerminar. FTrava guards all
 * shared state, and the single condition variable FSinal wakes workers for new tasks and wakes
 * Parar when a process is reaped. Concluir lets the workers drain the queue, while Parar empties
 * it and signals the running processes.
 */
#include "cli/FilaAoMudar.h"

#include <signal.h>

namespace quorel::cli {

namespace {

// After SIGKILL only a process stuck in the kernel still runs; Parar stops waiting for it then.
constexpr std::chrono::seconds kLimiteAposKill{5};

}  // namespace

TFilaAoMudar::TFilaAoMudar(std::string Comando, TAoTerminar AoTerminar, TOpcoes Opcoes)
    : FComando(std::move(Comando)),
      FHerdado(AmbienteDoComando({})),
      FAoTerminar(std::move(AoTerminar)),
      FOpcoes(Opcoes) {
  try {
    // At least one worker even when Simultaneos is 0; otherwise queued tasks would never run.
    for (unsigned i = 0; i < std::max(1u, FOpcoes.Simultaneos); ++i)
      FTrabalhadores.emplace_back([this] { Trabalhar(); });
  } catch (...) {
    // Threads that already started must be joined before the members go away; destroying a
    // joinable std::thread calls std::terminate.
    Concluir();
    throw;
  }
}

TFilaAoMudar::~TFilaAoMudar() {
  Concluir();
}

void TFilaAoMudar::Concluir() noexcept {
  {
    const std::lock_guard l(FTrava);
    FTerminando = true;
  }
  FSinal.notify_all();
  for (std::thread& t : FTrabalhadores) {
    if (t.joinable()) t.join();
  }
}

bool TFilaAoMudar::Enfileirar(std::vector<std::string> Fatos, std::string Rotulo) {
  {
    const std::lock_guard l(FTrava);
    if (FParando || FTerminando || FFila.size() >= FOpcoes.MaxFila) return false;
    FFila.push_back({std::move(Fatos), std::move(Rotulo)});
  }
  FSinal.notify_one();
  return true;
}

void TFilaAoMudar::Vigiar(TProcesso* p, TProcesso*& vigiado) {
  const std::lock_guard l(FTrava);
  if (p) {
    FEmExecucao.insert(p);
    if (FParando) p->Sinalizar(SIGKILL);  // started while everything is being stopped
  } else {
    FEmExecucao.erase(vigiado);  // reaped, and still alive: Parar never sees it dangle
    FSinal.notify_all();
  }
  vigiado = p;
}

void TFilaAoMudar::Trabalhar() {
  std::unique_lock l(FTrava);
  for (;;) {
    FSinal.wait(l, [this] { return FParando || FTerminando || !FFila.empty(); });
    // After Parar a worker leaves at once; after Concluir it leaves only once the queue is empty,
    // so queued tasks still run.
    if (FParando || FFila.empty()) return;
    TTarefa t = std::move(FFila.front());
    FFila.pop_front();
    l.unlock();
    std::vector<std::string> ambiente = FHerdado;
    // The change's facts come after the inherited environment.
    ambiente.insert(ambiente.end(), t.Fatos.begin(), t.Fatos.end());
    TProcesso* vigiado = nullptr;
    const TResultadoAoMudar r =
        RodarAoMudar(FComando, ambiente, FOpcoes.Limite, [&](TProcesso* p) { Vigiar(p, vigiado); });
    l.lock();
    // A result that ends after Parar began is dropped, keeping FAoTerminar's promise.
    if (FParando || !FAoTerminar) continue;
    l.unlock();
    try {
      FAoTerminar(t.Rotulo, r);
    } catch (const std::exception&) {
      // telling how one command ended must not end the worker
    }
    l.lock();
  }
}

void TFilaAoMudar::Parar() noexcept {
  std::unique_lock l(FTrava);
  FParando = true;
  FFila.clear();
  FSinal.notify_all();
  for (TProcesso* p : FEmExecucao) p->Sinalizar(SIGTERM);
  const auto vazia = [this] { return FEmExecucao.empty(); };
  // Returns early when every process was reaped within the grace.
  if (FSinal.wait_for(l, FOpcoes.Graca, vazia)) return;
  for (TProcesso* p : FEmExecucao) p->Sinalizar(SIGKILL);
  FSinal.wait_for(l, kLimiteAposKill, vazia);
}

}  // namespace quorel::cli
