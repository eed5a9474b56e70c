#pragma once
// The "Histórico" tab: one UF's checks over a period drawn with Qt Charts — call latency over time, one
// line per family, failed checks marked in red — and the "Monitorar" option: while on, the panorama
// runs a round every 5 minutes and a service that changes state is announced (tray notification).
// The tab reads the history file; the window writes it.

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>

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

  // Reads the chosen UF and period again and redraws.
  void Atualizar();
  // Shows a line under the chart (a history that cannot be kept, a monitoring notice).
  void MostrarAviso(const QString& texto);

  QChart* Grafico() const;
  bool Monitorando() const;

 signals:
  // The "Monitorar" option was switched.
  void MonitorarAlterado(bool ligado);

 private:
  TContexto FContexto;
  QComboBox* FUF = nullptr;
  QComboBox* FPeriodo = nullptr;
  QPushButton* FAtualizar = nullptr;
  QCheckBox* FMonitorar = nullptr;
  QChartView* FVista = nullptr;
  QLabel* FAviso = nullptr;
};

}  // namespace quorel::app
