// quorel-capturas: drives the real window on a real X server (scripts/screenshot.sh runs it under
// Xvfb against the local simulator) and saves what the screen shows as PNG files:
//   quorel-capturas --saida DIR [--servicos INI] [--pfx FILE]
// The PFX password comes from QUOREL_CAPTURA_SENHA (the test PKI's, never a real one). The store and
// the settings are the ones of XDG_DATA_HOME and XDG_CONFIG_HOME: point them at a temporary folder.

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>

#include "app/AbaHistorico.h"
#include "app/AbaPanorama.h"
#include "app/Aparencia.h"
#include "app/DialogoCertificado.h"
#include "app/JanelaPrincipal.h"
#include "security/TArmazemCertificados.h"

using namespace quorel;
using namespace quorel::app;

namespace {

QString GPasta;

void Esperar(int ms) {
  QEventLoop laco;
  QTimer::singleShot(ms, &laco, &QEventLoop::quit);
  laco.exec();
}

// What the X server shows in the widget's frame (or the whole screen).
void Capturar(const QString& nome, QWidget* w = nullptr) {
  QScreen* tela = QGuiApplication::primaryScreen();
  const QPixmap p = w ? tela->grabWindow(0, w->frameGeometry().x(), w->frameGeometry().y(),
                                         w->frameGeometry().width(), w->frameGeometry().height())
                      : tela->grabWindow(0);
  const QString arquivo = GPasta + "/" + nome;
  if (!p.save(arquivo, "PNG")) std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(arquivo));
  std::printf("%s\n", qPrintable(arquivo));
}

QString Senha() {
  const char* s = std::getenv("QUOREL_CAPTURA_SENHA");
  return QString::fromUtf8(s ? s : "");
}

// Qt's boxes, each captured on screen before it is answered.
class TApresentadorCaptura : public TApresentadorQt {
 public:
  void Avisar(QWidget* pai, TTipoAviso tipo, const QString& texto) override {
    // The information box first, then the run's closing box.
    const QString nome = ++FCaixas == 1 ? QStringLiteral("01-informacao.png")
                         : FCaixas == 2 ? QStringLiteral("04-caixa-final.png")
                                        : QStringLiteral("caixa-%1.png").arg(FCaixas);
    QTimer::singleShot(500, [nome] {
      Capturar(nome);
      if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) caixa->accept();
    });
    TApresentadorQt::Avisar(pai, tipo, texto);
  }
  std::optional<QString> PedirSenha(QWidget*, const QString&, const QString&) override { return Senha(); }

 private:
  int FCaixas = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorel"));
  QCommandLineParser linha;
  const QCommandLineOption saida(QStringLiteral("saida"), QStringLiteral("Pasta das imagens."),
                                 QStringLiteral("pasta"));
  const QCommandLineOption servicos(QStringLiteral("servicos"), QStringLiteral("INI dos serviços."),
                                    QStringLiteral("ini"));
  const QCommandLineOption pfx(QStringLiteral("pfx"), QStringLiteral("PFX a importar e escolher."),
                               QStringLiteral("arquivo"));
  linha.addOptions({saida, servicos, pfx});
  linha.process(app);
  GPasta = linha.value(saida);
  if (GPasta.isEmpty()) linha.showHelp(2);
  QDir().mkpath(GPasta);
  app.setStyleSheet(EstiloTabletLight());

  if (linha.isSet(pfx))
    TArmazemCertificados().ImportarPFX(linha.value(pfx).toStdString(), Senha().toStdString());

  TOpcoesJanela o;
  o.IniServicos = linha.value(servicos).toStdString();
  o.Apresentador = std::make_shared<TApresentadorCaptura>();
  TJanelaPrincipal janela(o);
  janela.show();
  Esperar(3000);  // the information box comes and goes (captured as 01-informacao.png)
  Capturar(QStringLiteral("02-janela-inicial.png"), &janela);

  // The picker, captured open, then the first certificate chosen.
  QTimer::singleShot(600, [] {
    if (auto* d = qobject_cast<TDialogoCertificado*>(QApplication::activeModalWidget())) {
      Capturar(QStringLiteral("03-seletor.png"), d);
      d->accept();
    }
  });
  janela.SelecionarCertificado();

  janela.findChild<QComboBox*>(QStringLiteral("cbUF"))->setCurrentText(QStringLiteral("SP"));
  QSignalSpy fim(&janela, &TJanelaPrincipal::VerificacaoTerminada);
  janela.IniciarVerificacao();
  fim.wait(60000);  // the closing box is captured as 04-caixa-final.png
  janela.findChild<QPushButton*>(QStringLiteral("btnIExplorer"))->click();
  Esperar(300);
  Capturar(QStringLiteral("05-resultado.png"), &janela);

  // The Panorama tab after a round over the 27 UFs.
  janela.findChild<QTabWidget*>(QStringLiteral("Abas"))->setCurrentIndex(1);
  QSignalSpy rodada(&janela.Panorama(), &TAbaPanorama::RodadaTerminada);
  janela.Panorama().Atualizar();
  rodada.wait(120000);
  Esperar(300);
  Capturar(QStringLiteral("06-panorama.png"), &janela);

  // The Histórico tab for SP: the run and the round above, kept in the capture's own history.
  janela.findChild<QTabWidget*>(QStringLiteral("Abas"))->setCurrentIndex(2);
  QSignalSpy desenhado(&janela.Historico(), &TAbaHistorico::Desenhado);
  janela.Historico()
      .findChild<QComboBox*>(QStringLiteral("cbUFHistorico"))
      ->setCurrentText(QStringLiteral("SP"));
  janela.Historico().Atualizar();
  desenhado.wait(10000);
  Esperar(300);
  Capturar(QStringLiteral("07-historico.png"), &janela);
  return 0;
}
