#pragma once
// What quorel-status does after each run or round besides printing it: append the checks to the
// history, update the metrics (served at --metricas, written to --metricas-arquivo) and, in a watch,
// run --ao-mudar for each service that changed. None of it changes the run's output or exit code:
// a problem is told once on stderr.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/OpcoesLinha.h"
#include "historico/TAlertas.h"
#include "historico/TGravadorHistorico.h"
#include "historico/TMetricas.h"
#include "historico/TServidorMetricas.h"

namespace quorel::cli {

class TAcompanhamento {
 public:
  // Starts the metrics server when asked; raises EArgumento when its address cannot be used.
  TAcompanhamento(const TOpcoesLinha& o, std::ostream& avisos);
  ~TAcompanhamento();
  TAcompanhamento(const TAcompanhamento&) = delete;
  TAcompanhamento& operator=(const TAcompanhamento&) = delete;

  // One run's rows, and its certificate (serial, days to expiry) when it was read.
  void Registrar(const std::vector<historico::TRegistroHistorico>& Registros, const std::string& Serie,
                 std::optional<int> DiasParaVencer);

 private:
  void Avisar(bool& avisado, const std::string& m);

  std::ostream& FAvisos;
  historico::TGravadorHistorico FGravador;
  historico::TMetricas FMetricas;
  std::unique_ptr<historico::TServidorMetricas> FServidor;
  std::optional<historico::TAlertas> FAlertas;
  std::string FAoMudar;
  std::string FArquivoMetricas;
  bool FAvisouArquivo = false;
  bool FAvisouComando = false;
};

}  // namespace quorel::cli
