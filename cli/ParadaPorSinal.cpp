#include "cli/ParadaPorSinal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace quorel::cli {

namespace {

struct TAcoes {
  std::mutex Trava;  // held from a signal's arrival to the end of the process
  std::atomic<bool> SinalEmCurso = false;
  std::map<const TAoSinal*, std::function<void()>> PorDono;
};

TAcoes& Acoes() {
  static TAcoes a;
  return a;
}

[[noreturn]] void TerminarPor(int sinal) {
  std::fflush(nullptr);
  ::signal(sinal, SIG_DFL);
  sigset_t so;
  sigemptyset(&so);
  sigaddset(&so, sinal);
  ::pthread_sigmask(SIG_UNBLOCK, &so, nullptr);
  ::raise(sinal);
  ::_exit(128 + sinal);  // only if the signal did not end the process
}

void Esperar(sigset_t sinais) {
  int sinal = 0;
  while (::sigwait(&sinais, &sinal) != 0) {
  }
  TAcoes& a = Acoes();
  a.SinalEmCurso = true;
  a.Trava.lock();  // never unlocked: the process ends below
  for (auto& [dono, acao] : a.PorDono) {
    try {
      acao();
    } catch (...) {
      // the remaining actions and the end still come
    }
  }
  TerminarPor(sinal);
}

}  // namespace

void InstalarParadaPorSinal() {
  sigset_t sinais;
  sigemptyset(&sinais);
  for (int s : {SIGINT, SIGTERM}) {
    struct sigaction atual {};
    if (::sigaction(s, nullptr, &atual) != 0)
      throw std::system_error(errno, std::system_category(), "sigaction");
    if (atual.sa_handler != SIG_IGN) sigaddset(&sinais, s);
  }
  if (sigisemptyset(&sinais)) return;
  if (const int e = ::pthread_sigmask(SIG_BLOCK, &sinais, nullptr); e != 0)
    throw std::system_error(e, std::system_category(), "pthread_sigmask");
  std::thread(Esperar, sinais).detach();
}

void EsperarFimPorSinal() noexcept {
  TAcoes& a = Acoes();
  if (!a.SinalEmCurso) return;
  a.Trava.lock();  // never granted: the signal's thread holds it until the process ends
  std::abort();
}

TAoSinal::TAoSinal(std::function<void()> Acao) {
  TAcoes& a = Acoes();
  const std::lock_guard l(a.Trava);
  a.PorDono.emplace(this, std::move(Acao));
}

TAoSinal::~TAoSinal() {
  TAcoes& a = Acoes();
  const std::lock_guard l(a.Trava);
  a.PorDono.erase(this);
}

}  // namespace quorel::cli
