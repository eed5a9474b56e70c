#pragma once
// The "Histórico" tab: one UF's checks over a period drawn with Qt Charts — call latency over time, one
// line per family, failed checks marked in red — and the "Monitorar" option: while on, the panorama
// runs a round every 5 minutes and a service that changes state is announced (tray notification).
// The tab reads the history file on a background job (app/Tarefa.h); the window writes it.

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Tarefa.h"
#include "historico/SeriesHistorico.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace quorel::app {

class TAbaHistorico : public QWidget {
  Q_OBJECT
 public:
  struct TContexto {
    std::filesystem::path ArquivoHistorico;    // empty: history off
    std::function<std::int64_t()> AgoraUtcMs;  // empty: the system clock
  };

  explicit TAbaHistorico(TContexto Contexto, QWidget* Pai = nullptr);

  // Reads the chosen UF and period again (off the GUI thread) and redraws; Desenhado tells when.
  void Atualizar();
  // Shows a line under the chart (a history that cannot be kept, a monitoring notice).
  void MostrarAviso(const QString& texto);

  QChart* Grafico() const;
  bool Monitorando() const;

 signals:
  // The "Monitorar" option was switched.
  void MonitorarAlterado(bool ligado);
  // The chart shows what the last Atualizar read.
  void Desenhado();

 private:
  // What a read found: the series, or why there are none.
  struct TLeitura {
    std::vector<historico::TSerieHistorico> Series;
    std::string Erro;
    std::int64_t DesdeMs = 0, AteMs = 0;
  };
  void Desenhar(const TLeitura& l);

  TContexto FContexto;
  QComboBox* FUF = nullptr;
  QComboBox* FPeriodo = nullptr;
  QPushButton* FAtualizar = nullptr;
  QCheckBox* FMonitorar = nullptr;
  QChartView* FVista = nullptr;
  QLabel* FAviso = nullptr;
  TTarefa FLeitura;
};

}  // namespace quorel::app
