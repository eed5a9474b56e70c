// The "Histórico" tab on Qt's offscreen platform over a history file built here: one line per family,
// failures marked in red, the UF and period choices, and a file that cannot be read.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtTest>

#include "app/AbaHistorico.h"
#include "historico/THistorico.h"

using namespace quorel;
using namespace quorel::app;

namespace {

// Fixed instant in milliseconds that the tab uses as its clock, so each row's age is measured from
// the same point as Linha's timestamps.
constexpr std::int64_t kAgora = 1'765'600'000'000;  // the tab's "now"
// One hour in milliseconds: Linha places a row horasAtras hours back, so 3 gives kAgora -
// 10,800,000.
constexpr std::int64_t kHora = 3'600'000;

// Builds one production history row from the window origin. Without an explicit desfecho the
// outcome is success only for cStat 107, so a 108 or a row with no cStat counts as a failure.
historico::TRegistroHistorico Linha(const char* uf, const char* familia, std::int64_t horasAtras,
                                    std::optional<std::int64_t> cstat, std::int64_t duracao,
                                    const char* desfecho = nullptr) {
  historico::TRegistroHistorico r;
  r.UF = uf, r.Familia = *FamiliaDoNome(familia), r.Ambiente = TdoxTipoAmbiente::taProducao;
  r.MomentoMs = kAgora - horasAtras * kHora;
  r.cStat = cstat, r.DuracaoMs = duracao, r.Origem = historico::TOrigemVerificacao::ovJanela;
  r.Desfecho =
      desfecho ? *DesfechoDoNome(desfecho) : (cstat == 107 ? TDesfecho::deSucesso : TDesfecho::deFalha);
  return r;
}

// Counts strongly red pixels (red above 190, green and blue below 80) to check that the failure
// markers reach the picture.
int PixelsVermelhos(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 190 && c.green() < 80 && c.blue() < 80) ++n;
    }
  return n;
}

}  // namespace

class AbaHistoricoTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void DesenhaUmaLinhaPorFamiliaEMarcaAsFalhas();
  void UFEPeriodoFiltram_data();
  void UFEPeriodoFiltram();
  void ArquivoIlegivelViraAviso();

 private:
  QChart* Abrir(const std::filesystem::path& arquivo);
  QAbstractSeries* Serie(const QString& nome);

  std::unique_ptr<QTemporaryDir> FPasta;
  std::filesystem::path FArquivo;
  std::unique_ptr<TAbaHistorico> FAba;
};

void AbaHistoricoTest::init() {
  // The previous tab goes first, before its temporary folder is replaced and removed.
  FAba.reset();
  FPasta = std::make_unique<QTemporaryDir>();
  FArquivo = FPasta->path().toStdString() + "/historico.sqlite";
  // The writer lives only in this scope, so the rows are written and it is gone before any test
  // opens the tab over the file.
  historico::THistorico h(FArquivo);
  // SP: five NFe rows with one 108, three CTe with one contingency that made no call, one MDFe 72
  // hours back; MG: two NFe successes; AC: one unanswered NFCe.
  h.Gravar({Linha("SP", "NFe", 5, 107, 120), Linha("SP", "NFe", 4, 107, 140), Linha("SP", "NFe", 3, 108, 900),
            Linha("SP", "NFe", 2, 107, 130), Linha("SP", "NFe", 1, 107, 110), Linha("SP", "CTe", 3, 107, 300),
            Linha("SP", "CTe", 2, std::nullopt, 0, "contingencia"), Linha("SP", "CTe", 1, 107, 250),
            Linha("SP", "MDFe", 72, 107, 200),  // three days ago
            Linha("MG", "NFe", 2, 107, 90), Linha("MG", "NFe", 1, 107, 95),
            Linha("AC", "NFCe", 1, std::nullopt, 0, "nao-atendida")});
}

QChart* AbaHistoricoTest::Abrir(const std::filesystem::path& arquivo) {
  // The context's clock returns kAgora, so the period filters cut at the same instant the rows
  // were dated from.
  FAba = std::make_unique<TAbaHistorico>(TAbaHistorico::TContexto{arquivo, [] { return kAgora; }});
  FAba->resize(653, 280);
  FAba->show();
  if (!QTest::qWaitForWindowExposed(FAba.get())) qFatal("aba não apareceu");
  // The spy is set before Atualizar so a Desenhado emitted during the refresh is not missed.
  QSignalSpy desenhado(FAba.get(), &TAbaHistorico::Desenhado);
  FAba->Atualizar();
  if (!desenhado.wait(10000)) qFatal("o gráfico não foi desenhado");
  return FAba->Grafico();
}

QAbstractSeries* AbaHistoricoTest::Serie(const QString& nome) {
  for (QAbstractSeries* s : FAba->Grafico()->series())
    if (s->name() == nome) return s;
  return nullptr;
}

void AbaHistoricoTest::DesenhaUmaLinhaPorFamiliaEMarcaAsFalhas() {
  QChart* g = Abrir(FArquivo);
  QStringList nomes;
  for (QAbstractSeries* s : g->series()) nomes << s->name();
  // One line series per family with rows in the shown period, then the failure scatter last.
  QCOMPARE(nomes, QStringList({"NFe", "CTe", "MDFe", "falha"}));
  QCOMPARE(static_cast<QLineSeries*>(Serie("NFe"))->count(), 5);
  QCOMPARE(static_cast<QLineSeries*>(Serie("CTe"))->count(), 2);  // no call made offline
  auto* falhas = static_cast<QScatterSeries*>(Serie("falha"));
  QCOMPARE(falhas->count(), 2);  // the 108 and the contingency
  // Failure points sit at the row's time on x and its duration on y: the 108 three hours back took
  // 900 ms.
  QCOMPARE(falhas->at(0), QPointF(static_cast<qreal>(kAgora - 3 * kHora), 900));
  // Nine is the five NFe, three CTe and one MDFe rows of SP; the contingency row counts both as a
  // check and as a failure.
  QCOMPARE(FAba->findChild<QLabel*>("AvisoAbaHistorico")->text(), "9 verificações, 2 falhas.");

  // Pending events run before the grab so the picture holds the chart as drawn now.
  QApplication::processEvents();
  const QImage img = FAba->grab().toImage();
  QVERIFY(!img.isNull());
  QVERIFY2(PixelsVermelhos(img) > 20, "the failures are drawn in red");
}

void AbaHistoricoTest::UFEPeriodoFiltram_data() {
  QTest::addColumn<QString>("uf");
  QTest::addColumn<int>("periodo");
  QTest::addColumn<QStringList>("series");
  QTest::addColumn<QString>("aviso");
  // Period 0 keeps the last 24 hours: the MDFe row 72 hours back drops, leaving eight checks and
  // both failures.
  QTest::newRow("SP 24 horas") << "SP" << 0 << QStringList({"NFe", "CTe", "falha"})
                               << "8 verificações, 2 falhas.";
  QTest::newRow("SP 30 dias") << "SP" << 2 << QStringList({"NFe", "CTe", "MDFe", "falha"})
                              << "9 verificações, 2 falhas.";
  // MG has only successes, yet the failure series is still listed.
  QTest::newRow("MG 7 dias") << "MG" << 1 << QStringList({"NFe", "falha"}) << "2 verificações, 0 falhas.";
  // AC's only row is unanswered, which the tab shows as no check at all, with no series.
  QTest::newRow("AC sem serviço") << "AC" << 1 << QStringList({}) << "Nenhuma verificação no período.";
}

void AbaHistoricoTest::UFEPeriodoFiltram() {
  QFETCH(QString, uf);
  QFETCH(int, periodo);
  QFETCH(QStringList, series);
  QFETCH(QString, aviso);
  Abrir(FArquivo);
  QSignalSpy desenhado(FAba.get(), &TAbaHistorico::Desenhado);
  FAba->findChild<QComboBox*>("cbUFHistorico")->setCurrentText(uf);  // reads again on change
  FAba->findChild<QComboBox*>("cbPeriodo")->setCurrentIndex(periodo);
  QVERIFY(desenhado.wait(10000));
  QStringList nomes;
  for (QAbstractSeries* s : FAba->Grafico()->series()) nomes << s->name();
  QCOMPARE(nomes, series);
  QCOMPARE(FAba->findChild<QLabel*>("AvisoAbaHistorico")->text(), aviso);
}

void AbaHistoricoTest::ArquivoIlegivelViraAviso() {
  // A path that does not exist in the fresh folder.
  Abrir(FPasta->path().toStdString() + "/nao-existe.sqlite");
  QVERIFY(FAba->Grafico()->series().isEmpty());
  QVERIFY2(
      FAba->findChild<QLabel*>("AvisoAbaHistorico")->text().startsWith("Histórico: arquivo não encontrado"),
      qPrintable(FAba->findChild<QLabel*>("AvisoAbaHistorico")->text()));
  // Monitoring stays unchecked when the history file cannot be read.
  QVERIFY(!FAba->findChild<QCheckBox*>("chkMonitorar")->isChecked());
}

QTEST_MAIN(AbaHistoricoTest)
#include "AbaHistoricoTest.moc"
