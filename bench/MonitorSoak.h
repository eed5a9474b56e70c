#pragma once
// What a watch runs beside its rounds, for the panorama soak: the metrics fed after each round and
// served on loopback while clients trickle bytes at the server, a scrape after each round that must be
// answered, and an --ao-mudar command queued for every change.

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <thread>
#include <vector>

#include "cli/FilaAoMudar.h"
#include "historico/TAlertas.h"
#include "historico/TMetricas.h"
#include "historico/TServidorMetricas.h"
#include "verificacao/TPanorama.h"

namespace quorel::bench {

class TMonitorSoak {
 public:
  static constexpr unsigned kClientesLentos = 3;
  // Descriptors the pieces may hold between two samples: the server's connections, the running
  // commands' pipes and the slow clients' sockets.
  static constexpr int kDescritoresDeTransito =
      static_cast<int>(historico::kConexoesMetricas) + 2 * 4 + static_cast<int>(kClientesLentos);

  TMonitorSoak();
  ~TMonitorSoak();
  TMonitorSoak(const TMonitorSoak&) = delete;
  TMonitorSoak& operator=(const TMonitorSoak&) = delete;

  // After each round: metrics, changes to the queue, one scrape.
  void Rodada(const TResultadoPanorama& r);
  // Waits for the queued commands and stops the slow clients.
  void Concluir();
  // Prints the figures; false when a scrape failed or a change got no command.
  bool Relatar(std::ostream& s) const;

 private:
  void Gotejar();

  historico::TMetricas FMetricas;
  historico::TServidorMetricas FServidor;
  historico::TAlertas FAlertas{std::chrono::seconds(0)};
  std::atomic<std::size_t> FTerminados{0}, FFalhasComando{0};
  std::size_t FMudancas = 0, FRecusadas = 0, FRaspagens = 0, FRaspagensFalhas = 0;
  std::atomic<bool> FParar{false};
  std::atomic<std::size_t> FConexoesLentas{0};
  std::unique_ptr<cli::TFilaAoMudar> FFila;
  std::vector<std::thread> FLentos;
};

}  // namespace quorel::bench
