/*
 * Shows one UF's checks over a chosen period as a Qt chart, and offers the "Monitorar" option. The
 * constructor builds the bar and chart and wires the combos and button to Atualizar. Atualizar
 * reads the history file in a TTarefa job that captures only plain values, then hands the
 * resulting TLeitura to Desenhar. Desenhar clears the chart and rebuilds it: one line per family,
 * plus a single red scatter series holding every failed check. The "Monitorar" box only forwards
 * its state through the MonitorarAlterado signal.
 */
#include "app/AbaHistorico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtCharts/QChartView>
#include <algorithm>

#include "app/Aparencia.h"
#include "historico/RegistrosDeVerificacao.h"
#include "historico/SeriesHistorico.h"
#include "xml/Codigos.h"

namespace quorel::app {

namespace {

// One choice in the period combo: its label and its length in milliseconds.
struct TPeriodo {
  const char* Texto;
  std::int64_t Ms;
};
// The order is the combo's index order; Atualizar clamps the index to 0..2 before using it here.
constexpr TPeriodo kPeriodos[] = {
    {"Últimas 24 horas", 24LL * 3600 * 1000},
    {"Últimos 7 dias", 7LL * 24 * 3600 * 1000},
    {"Últimos 30 dias", 30LL * 24 * 3600 * 1000},
};

}  // namespace

TAbaHistorico::TAbaHistorico(TContexto Contexto, QWidget* Pai)
    : QWidget(Pai), FContexto(std::move(Contexto)) {
  setObjectName(QStringLiteral("AbaHistorico"));
  auto* coluna = new QVBoxLayout(this);
  coluna->setContentsMargins(4, 4, 4, 2);
  coluna->setSpacing(2);
  auto* barra = new QHBoxLayout;
  barra->addWidget(new QLabel(QStringLiteral("UF:"), this));
  FUF = new QComboBox(this);
  FUF->setObjectName(QStringLiteral("cbUFHistorico"));
  for (const auto& uf : TabelaUF()) FUF->addItem(QString::fromLatin1(uf.sigla));
  // The defaults are set before the connect calls below, so building the tab starts no read.
  FUF->setCurrentText(QStringLiteral("SP"));
  barra->addWidget(FUF);
  FPeriodo = new QComboBox(this);
  FPeriodo->setObjectName(QStringLiteral("cbPeriodo"));
  for (const TPeriodo& p : kPeriodos) FPeriodo->addItem(QString::fromUtf8(p.Texto));
  // Index 1 is the seven-day period.
  FPeriodo->setCurrentIndex(1);
  barra->addWidget(FPeriodo);
  FAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
  FAtualizar->setObjectName(QStringLiteral("AtualizarHistorico"));
  barra->addWidget(FAtualizar);
  barra->addStretch(1);
  FMonitorar = new QCheckBox(QStringLiteral("Monitorar"), this);
  FMonitorar->setObjectName(QStringLiteral("chkMonitorar"));
  FMonitorar->setToolTip(
      QStringLiteral("Consulta o panorama a cada 5 minutos e avisa quando um serviço muda de estado."));
  barra->addWidget(FMonitorar);
  coluna->addLayout(barra);

  auto* grafico = new QChart;
  grafico->setMargins(QMargins(2, 2, 2, 2));
  grafico->legend()->setAlignment(Qt::AlignRight);
  FVista = new QChartView(grafico, this);
  FVista->setObjectName(QStringLiteral("GraficoHistorico"));
  FVista->setRenderHint(QPainter::Antialiasing);
  coluna->addWidget(FVista, 1);
  FAviso = new QLabel(this);
  FAviso->setObjectName(QStringLiteral("AvisoAbaHistorico"));
  FAviso->setTextFormat(Qt::PlainText);
  coluna->addWidget(FAviso);

  // A UF or period change reads again straight away, just like the button.
  connect(FAtualizar, &QPushButton::clicked, this, &TAbaHistorico::Atualizar);
  connect(FUF, &QComboBox::currentIndexChanged, this, &TAbaHistorico::Atualizar);
  connect(FPeriodo, &QComboBox::currentIndexChanged, this, &TAbaHistorico::Atualizar);
  connect(FMonitorar, &QCheckBox::toggled, this, &TAbaHistorico::MonitorarAlterado);
}

QChart* TAbaHistorico::Grafico() const {
  return FVista->chart();
}

bool TAbaHistorico::Monitorando() const {
  return FMonitorar->isChecked();
}

void TAbaHistorico::MostrarAviso(const QString& texto) {
  FAviso->setText(texto);
}

void TAbaHistorico::Atualizar() {
  // An injected clock, when given, fixes "now", so the window and the reads agree on time.
  const std::int64_t ate = FContexto.AgoraUtcMs ? FContexto.AgoraUtcMs() : historico::AgoraUtcMs();
  // Example: period index 1 with ate = 1,000,000,000,000 gives desde = 1,000,000,000,000 −
  // 604,800,000 = 999,395,200,000.
  const std::int64_t desde = ate - kPeriodos[std::clamp(FPeriodo->currentIndex(), 0, 2)].Ms;
  Grafico()->setTitle(QStringLiteral("Latência (ms) e falhas — ") + FUF->currentText());
  // The job lambda captures the file path, the UF as std::string and both bounds by value, so it
  // never touches a widget while it runs.
  FLeitura.Iniciar(
      this,
      [arquivo = FContexto.ArquivoHistorico, uf = FUF->currentText().toStdString(), desde,
       ate](std::stop_token) {
        TLeitura l;
        l.DesdeMs = desde, l.AteMs = ate;
        // An empty path means history is off; this read carries only that notice, and Desenhar
        // shows it under an empty chart.
        if (arquivo.empty()) {
          l.Erro = "Histórico desligado.";
          return l;
        }
        // A history that cannot be opened or read is not raised out of the job; its message
        // becomes l.Erro.
        try {
          historico::THistorico h(arquivo, true);
          historico::TFiltroHistorico f;
          f.DesdeMs = desde, f.AteMs = ate, f.UFs = {uf};
          l.Series = historico::SeriesHistorico(h, f);
        } catch (const std::exception& e) {
          l.Erro = e.what();
        }
        return l;
      },
      [this](const TLeitura& l) {
        Desenhar(l);
        emit Desenhado();
      });
}

void TAbaHistorico::Desenhar(const TLeitura& l) {
  QChart* g = Grafico();
  // Every read starts from an empty chart, so the series and axes of the previous UF or period
  // never linger.
  g->removeAllSeries();
  for (QAbstractAxis* eixo : g->axes()) {
    g->removeAxis(eixo);
    // removeAxis hands ownership back to the caller, so the axis is deleted here.
    delete eixo;
  }
  // On error the chart keeps neither series nor axes; only the notice is shown.
  if (!l.Erro.empty()) {
    MostrarAviso(TextoSeguro(l.Erro, 300));
    return;
  }
  const std::vector<historico::TSerieHistorico>& series = l.Series;
  auto* eixoX = new QDateTimeAxis;
  eixoX->setFormat(QStringLiteral("dd/MM hh:mm"));
  eixoX->setRange(QDateTime::fromMSecsSinceEpoch(l.DesdeMs), QDateTime::fromMSecsSinceEpoch(l.AteMs));
  auto* eixoY = new QValueAxis;
  eixoY->setLabelFormat(QStringLiteral("%d"));
  g->addAxis(eixoX, Qt::AlignBottom);
  g->addAxis(eixoY, Qt::AlignLeft);
  // The floor of 1 keeps the Y range at least 0..1.1 when every duration is 0 or there are no
  // points.
  std::int64_t maximo = 1;
  // One scatter series gathers the failures of all families, drawn over their lines at the same
  // time and duration.
  auto* falhas = new QScatterSeries;
  falhas->setName(QStringLiteral("falha"));
  falhas->setObjectName(QStringLiteral("falhas"));
  falhas->setColor(QColor(0xD6, 0x27, 0x28));
  falhas->setBorderColor(QColor(0xD6, 0x27, 0x28));
  falhas->setMarkerSize(9);
  for (const auto& s : series) {
    auto* linha = new QLineSeries;
    const QString nome = DeTexto(NomeFamilia(s.Familia));
    linha->setName(nome);
    linha->setObjectName(nome);
    linha->setColor(QColor(QString::fromLatin1(historico::CorDaFamilia(s.Familia))));
    linha->setPointsVisible(true);  // a lone check still shows
    for (const auto& p : s.Pontos) {
      maximo = std::max(maximo, p.DuracaoMs);
      // Only points that made a call go on the line; a failed point also lands on the scatter
      // series.
      if (p.Chamada) linha->append(static_cast<qreal>(p.MomentoMs), static_cast<qreal>(p.DuracaoMs));
      if (!p.EmOperacao) falhas->append(static_cast<qreal>(p.MomentoMs), static_cast<qreal>(p.DuracaoMs));
    }
    // The series joins the chart before attachAxis, because both the series and the axis must
    // already be in the chart to attach.
    g->addSeries(linha);
    linha->attachAxis(eixoX);
    linha->attachAxis(eixoY);
  }
  if (series.empty()) {
    // The scatter series was never added to the chart, so the chart does not own it and it is
    // deleted here.
    delete falhas;
  } else {
    g->addSeries(falhas);
    falhas->attachAxis(eixoX);
    falhas->attachAxis(eixoY);
  }
  // Example: a largest duration of 800 ms gives a 0..880 range, which applyNiceNumbers then rounds
  // to tidy ticks.
  eixoY->setRange(0, static_cast<qreal>(maximo) * 1.1);
  eixoY->applyNiceNumbers();
  std::size_t checagens = 0, numFalhas = 0;
  // Checks count every point of every family, calls or not; failures come from each series' own
  // count.
  for (const auto& s : series) checagens += s.Pontos.size(), numFalhas += s.Falhas();
  MostrarAviso(series.empty() ? QStringLiteral("Nenhuma verificação no período.")
                              : QStringLiteral("%1 verificações, %2 falhas.").arg(checagens).arg(numFalhas));
}

}  // namespace quorel::app
