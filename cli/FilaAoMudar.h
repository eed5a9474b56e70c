#pragma once
// The --ao-mudar commands of a watch, run beside the rounds: at most a few at once, the rest queued in
// order, the queue bounded (a change that finds it full gets no command, and Enfileirar says so).
// Nothing here waits for a command but the destructor, so a hung command never holds a round or the
// metrics. On SIGINT/SIGTERM, Parar stops every running command's process group.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/ComandoAoMudar.h"

namespace quorel::cli {

class TFilaAoMudar {
 public:
  struct TOpcoes {
    unsigned Simultaneos = 4;
    std::size_t MaxFila = 128;  // a flip of every cell of the panorama fits
    std::chrono::milliseconds Limite = kLimiteAoMudar;
    std::chrono::milliseconds Graca = TProcesso::kGraca;  // between SIGTERM and SIGKILL in Parar
  };
  // Called on a worker thread after each command ends; never once Parar began.
  using TAoTerminar = std::function<void(const std::string& Rotulo, const TResultadoAoMudar& Resultado)>;

  // The environment the commands inherit is read now, once. Raises std::system_error when a worker
  // thread cannot start.
  TFilaAoMudar(std::string Comando, TAoTerminar AoTerminar, TOpcoes Opcoes);
  // Concluir.
  ~TFilaAoMudar();
  TFilaAoMudar(const TFilaAoMudar&) = delete;
  TFilaAoMudar& operator=(const TFilaAoMudar&) = delete;

  // Queues one run with the change's facts; false, with nothing queued, when MaxFila runs already
  // wait or Parar began. Never waits for a command. Raises only for memory.
  bool Enfileirar(std::vector<std::string> Fatos, std::string Rotulo);
  // Runs what is queued to its end (each command bounded by Limite), then ends the workers; later
  // Enfileirar calls are refused. Parar may still come meanwhile, from another thread. Never raises.
  void Concluir() noexcept;
  // Drops the queue and stops the running commands' groups: SIGTERM, SIGKILL after the grace.
  // Returns once they have ended (a few seconds more at most after SIGKILL). Never raises.
  void Parar() noexcept;

 private:
  struct TTarefa {
    std::vector<std::string> Fatos;
    std::string Rotulo;
  };
  void Trabalhar();
  // Keeps the running process where Parar can signal it, until it is reaped.
  void Vigiar(TProcesso* p, TProcesso*& vigiado);

  const std::string FComando;
  const std::vector<std::string> FHerdado;
  const TAoTerminar FAoTerminar;
  const TOpcoes FOpcoes;

  std::mutex FTrava;  // guards what follows
  std::condition_variable FSinal;
  std::deque<TTarefa> FFila;
  std::set<TProcesso*> FEmExecucao;
  bool FTerminando = false;
  bool FParando = false;
  std::vector<std::thread> FTrabalhadores;  // last: they start once the rest is built
};

}  // namespace quorel::cli
