#pragma once
// What quorel-status does after each run or round besides printing it: append the checks to the
// history, update the metrics (served at --metricas, written to --metricas-arquivo) and, in a watch,
// queue --ao-mudar for each service that changed (the commands run beside the rounds, their output
// copied to stderr; SIGINT/SIGTERM stops them). None of it changes the run's output or exit code: a
// problem is told once on stderr.

#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/FilaAoMudar.h"
#include "cli/OpcoesLinha.h"
#include "cli/ParadaPorSinal.h"
#include "historico/TAlertas.h"
#include "historico/TGravadorHistorico.h"
#include "historico/TMetricas.h"
#include "historico/TServidorMetricas.h"

namespace quorel::cli {

class TAcompanhamento {
 public:
  // Starts the metrics server when asked; raises EArgumento when its address cannot be used.
  TAcompanhamento(const TOpcoesLinha& o, std::ostream& avisos,
                  TFilaAoMudar::TOpcoes OpcoesAoMudar = TFilaAoMudar::TOpcoes{});
  // Waits for the --ao-mudar commands still queued or running.
  ~TAcompanhamento();
  TAcompanhamento(const TAcompanhamento&) = delete;
  TAcompanhamento& operator=(const TAcompanhamento&) = delete;

  // One run's rows, and its certificate (serial, days to expiry) when it was read.
  void Registrar(const std::vector<historico::TRegistroHistorico>& Registros, const std::string& Serie,
                 std::optional<int> DiasParaVencer);
  // Why some of a run's logs could not be kept (the run's results stand); told once per process.
  void AvisarLogs(const std::vector<std::string>& Avisos);

 private:
  void Avisar(bool& avisado, const std::string& m);
  // A command ended (on a worker thread of the queue).
  void Terminou(const std::string& Rotulo, const TResultadoAoMudar& r);

  std::ostream& FAvisos;
  std::mutex FTravaAvisos;  // the queue's workers tell too
  historico::TGravadorHistorico FGravador;
  historico::TMetricas FMetricas;
  std::unique_ptr<historico::TServidorMetricas> FServidor;
  std::optional<historico::TAlertas> FAlertas;
  std::string FArquivoMetricas;
  std::size_t FMaxFila = 0;
  bool FAvisouArquivo = false;
  bool FAvisouComando = false;
  bool FAvisouFila = false;
  bool FAvisouSaida = false;
  bool FAvisouLogs = false;
  // Last, so they go first: no command left running, no signal action left pointing here.
  std::unique_ptr<TFilaAoMudar> FFila;
  std::optional<TAoSinal> FParada;
};

}  // namespace quorel::cli
