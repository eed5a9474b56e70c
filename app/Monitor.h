#pragma once
// "Monitorar": while on, asks for a panorama round every 5 minutes (and one at once), compares each
// run's rows with the last state told (historico/TAlertas) and announces a service that changed,
// as a signal and a tray notification.

#include <QObject>
#include <QString>
#include <vector>

#include "historico/TAlertas.h"

class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace quorel::app {

// While "Monitorar" is on, the panorama runs a round this often.
inline constexpr int kIntervaloMonitorMs = 5 * 60 * 1000;

class TMonitor : public QObject {
  Q_OBJECT
 public:
  explicit TMonitor(QWidget* Janela);

  // On: the first run seen is the baseline, the tray icon shows, a round is asked now. Off: nothing
  // more is asked or told.
  void Ligar(bool ligado);
  bool Ligado() const;
  // A run's rows (a check or a round): the changes, told while on.
  void Observar(const std::vector<historico::TRegistroHistorico>& Registros);

 signals:
  // Time for a round.
  void RodadaPedida();
  // A service changed state.
  void Alerta(const QString& Titulo, const QString& Texto);

 private:
  QWidget* FJanela;
  QTimer* FRelogio = nullptr;
  historico::TAlertas FAlertas;
  QSystemTrayIcon* FBandeja = nullptr;
};

}  // namespace quorel::app
