/*
 * Turns a repeating timer into round requests and each run's rows into alerts. Ligar starts the
 * timer, resets the TAlertas baseline and asks for one round at once. Observar passes rows through
 * FAlertas.Comparar and emits each change as Alerta, and also as a tray message when the tray icon
 * is visible. While the timer is stopped, Observar returns at once, so rows that arrive after
 * Ligar(false) are never compared.
 */
#include "app/Monitor.h"

#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "app/Aparencia.h"

namespace quorel::app {

TMonitor::TMonitor(QWidget* Janela) : QObject(Janela), FJanela(Janela) {
  FRelogio = new QTimer(this);
  FRelogio->setInterval(kIntervaloMonitorMs);
  connect(FRelogio, &QTimer::timeout, this, &TMonitor::RodadaPedida);
}

bool TMonitor::Ligado() const {
  return FRelogio->isActive();
}

void TMonitor::Ligar(bool ligado) {
  if (!ligado) {
    FRelogio->stop();
    if (FBandeja) FBandeja->hide();
    return;
  }
  FAlertas = historico::TAlertas();  // the first round after switching on is the baseline
  if (!FBandeja) {
    // The window's icon is reused; when it has none, the success icon from the image list is used.
    const QIcon icone = FJanela->windowIcon().isNull() ? IconeDaLista(kIconeSucesso) : FJanela->windowIcon();
    FBandeja = new QSystemTrayIcon(icone, this);
    FBandeja->setToolTip(QStringLiteral("Quorel: monitorando os serviços da SEFAZ"));
  }
  // Without a system tray the icon stays hidden, so Observar still emits Alerta but shows no tray
  // message.
  if (QSystemTrayIcon::isSystemTrayAvailable()) FBandeja->show();
  FRelogio->start();
  emit RodadaPedida();
}

void TMonitor::Observar(const std::vector<historico::TRegistroHistorico>& Registros) {
  if (!Ligado()) return;
  for (const historico::TMudanca& m : FAlertas.Comparar(Registros)) {
    const QString titulo =
        QStringLiteral("SEFAZ %1 %2").arg(DeTexto(NomeFamilia(m.Familia)), QString::fromStdString(m.UF));
    QString texto =
        m.EmOperacao ? QStringLiteral("Em operação novamente.") : QStringLiteral("Fora de operação");
    if (!m.EmOperacao) {
      if (m.cStat) texto += QStringLiteral(": cStat %1").arg(*m.cStat);
      if (!m.xMotivo.empty()) texto += QStringLiteral(" — ") + TextoSeguro(m.xMotivo, 200);
      texto += QLatin1Char('.');
    }
    emit Alerta(titulo, texto);
    if (FBandeja && FBandeja->isVisible())
      FBandeja->showMessage(titulo, texto,
                            m.EmOperacao ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning);
  }
}

}  // namespace quorel::app
