#include "app/Monitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <utility>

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
    const QIcon icone = FJanela->windowIcon().isNull() ? IconeDaLista(kIconeSucesso) : FJanela->windowIcon();
    FBandeja = new QSystemTrayIcon(icone, this);
    FBandeja->setToolTip(QStringLiteral("Quorel: monitorando os serviços da SEFAZ"));
  }
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    FBandeja->show();
  } else if (!std::exchange(FAvisouSemBandeja, true)) {
    emit Aviso(QStringLiteral("Esta área de trabalho não tem área de notificação: as mudanças serão avisadas "
                              "como notificações da área de trabalho."));
  }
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
    Notificar(titulo, texto, m.EmOperacao);
  }
}

void TMonitor::Notificar(const QString& Titulo, const QString& Texto, bool EmOperacao) {
  if (FBandeja && FBandeja->isVisible()) {
    FBandeja->showMessage(Titulo, Texto, EmOperacao ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning);
    return;
  }
  // Sent without waiting for the reply: a missing notification service never holds the window.
  QDBusMessage m = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  m << QStringLiteral("Quorel") << 0u
    << (EmOperacao ? QStringLiteral("dialog-information") : QStringLiteral("dialog-warning")) << Titulo << Texto
    << QStringList() << QVariantMap() << -1;
  QDBusConnection::sessionBus().send(m);
}

}  // namespace quorel::app
