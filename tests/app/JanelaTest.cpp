// The real window on the offscreen platform: start-up state, the information box (through Qt's own
// QMessageBox), the certificate picker over a temporary store, and the browser-settings action.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/DialogoCertificado.h"
#include "app/Versao.h"
#include "tests/app/JanelaTeste.h"
#include "tests/support/Arquivos.h"

using namespace quorel;
using namespace quorel::app;
using namespace quorel::teste;
namespace fs = std::filesystem;

namespace {}  // namespace

// Each test slot gets a fresh temporary home and a recording presenter from init, builds the
// window through Abrir, and reaches controls by object name through Filho, which stops the run
// instead of returning null. Modal dialogs are answered by handlers registered with QuandoAparecer
// before the call that opens them, so the handler's checks and clicks happen while the dialog is
// up and the opening call returns once it closes. Notices the window raises are recorded in the
// presenter's Avisos, which the tests count to show whether an error was reported. cleanup
// destroys the window before the temporary home it was given paths under.
class JanelaTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void EstadoInicial();
  void CaixaDeInformacaoUmaVezPeloQMessageBox();
  void SeletorImportaEscolheECancela();
  void SeletorECabecalhoComCNPJAlfanumerico();
  void NavegadorGravaOsQuatroValores();
  void NavegadorQueNaoGravaMostraErro();

 private:
  TJanelaPrincipal& Abrir(std::shared_ptr<TApresentador> apresentador);
  template <class T>
  T* Filho(const char* nome) {
    T* w = FJanela->findChild<T*>(QString::fromLatin1(nome));
    if (!w) qFatal("controle %s não encontrado", nome);
    return w;
  }

  // Temporary home whose Caminho() roots the log folders, the certificate store and the settings
  // file the tests inspect; init replaces it for every test.
  std::unique_ptr<TCasaTemporaria> FCasa;
  std::shared_ptr<TApresentadorTeste> FApresentador;
  // Held here so cleanup controls its destruction order; each Abrir replaces it.
  std::unique_ptr<TJanelaPrincipal> FJanela;
};

void JanelaTest::init() {
  FCasa = std::make_unique<TCasaTemporaria>();
  FApresentador = std::make_shared<TApresentadorTeste>();
}

void JanelaTest::cleanup() {
  // The window is released first because it was built with folders under FCasa; the home goes only
  // after nothing built on its paths remains.
  FJanela.reset();
  FCasa.reset();
}

TJanelaPrincipal& JanelaTest::Abrir(std::shared_ptr<TApresentador> apresentador) {
  // Logs go under the temporary home, schemas come from the source tree; a null presenter makes
  // the window use Qt's own message boxes instead of recording notices.
  TOpcoesJanela o;
  o.PastaLogs = FCasa->Caminho() + "/Logs";
  o.PastaSchemas = std::string(QUOREL_SOURCE_DIR) + "/resources/Schemas";
  o.Apresentador = std::move(apresentador);
  FJanela = std::make_unique<TJanelaPrincipal>(o);
  FJanela->show();
  // Waiting for exposure makes the later focus and position checks meaningful; a window that never
  // appears aborts the run.
  if (!QTest::qWaitForWindowExposed(FJanela.get())) qFatal("janela não apareceu");
  return *FJanela;
}

void JanelaTest::EstadoInicial() {
  TJanelaPrincipal& j = Abrir(FApresentador);
  QCOMPARE(j.windowTitle(), "Quorel | Release: " + VersaoDoPrograma());
  QCOMPARE(j.size(), QSize(653, 304));
  QCOMPARE(j.minimumSize(), j.maximumSize());  // fixed: not resizable
  QVERIFY(!(j.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(j.windowFlags() & Qt::WindowMinimizeButtonHint);
  QCOMPARE(j.focusWidget(), Filho<QPushButton>("SelecionaCertificado"));

  // Log folders made at creation.
  for (const char* sub : {"NFe", "NFCe", "CTe", "MDFe"}) QVERIFY(fs::is_directory(j.PastaLogs() / sub));

  QCOMPARE(Filho<QLabel>("empresa")->text(), "....");
  QCOMPARE(Filho<QPushButton>("SelecionaCertificado")->text(), "&Selecionar Certificado");
  QCOMPARE(Filho<QPushButton>("STervo")->text(), "&Iniciar Verificação");
  QCOMPARE(QKeySequence::mnemonic(Filho<QPushButton>("SelecionaCertificado")->text()), QKeySequence("Alt+S"));
  QCOMPARE(QKeySequence::mnemonic(Filho<QPushButton>("STervo")->text()), QKeySequence("Alt+I"));
  QCOMPARE(Filho<QGroupBox>("PStatus")->title(), "Status dos Serviços");

  // The rows show the window's designed texts (not the chain's reset texts) and the waiting icon.
  const char* textos[] = {"Status da Internet", "Status Certificado", "Status da NFe",
                          "Status da CTe",      "Status da NFCe",     "Status da MDFe"};
  // Row i is compared with textos[i], so the array must list the rows in TEtapaVerificacao's order
  // and hold at least kNumEtapas entries.
  for (std::size_t i = 0; i < kNumEtapas; ++i) {
    const auto e = static_cast<TEtapaVerificacao>(i);
    QCOMPARE(j.RotuloDaLinha(e)->text(), QString::fromUtf8(textos[i]));
    QCOMPARE(j.IconeDaLinha(e), kIconeAguardando);
  }
  const QPoint internet = j.RotuloDaLinha(TEtapaVerificacao::evInternet)->pos();
  QCOMPARE(internet, QPoint(30, 28));

  // The 27 entries follow a fixed, non-alphabetical order; counting in the joined string AC is 0
  // and GO is 8, so the default MA sits at index 9.
  QComboBox* ufs = Filho<QComboBox>("cbUF");
  QCOMPARE(ufs->count(), 27);
  QCOMPARE(ufs->currentText(), "MA");
  QCOMPARE(ufs->currentIndex(), 9);
  QVERIFY(!ufs->isEditable());
  QStringList ordem;
  for (int i = 0; i < ufs->count(); ++i) ordem << ufs->itemText(i);
  QCOMPARE(ordem.join(','),
           "AC,AL,AP,AM,BA,CE,DF,ES,GO,MA,MT,MS,MG,PA,PB,PR,PE,PI,RJ,RN,RS,RO,RR,SC,SP,SE,TO");
  QCOMPARE(Filho<QLabel>("Label2")->text(), "Consultando pela UF:");
  QCOMPARE(Filho<QLabel>("UF")->text(), "Selecione o estado...");
  QCOMPARE(Filho<QLabel>("Label6")->text(), "Selecione UF da SEFAZ/EMISSOR");
  QCOMPARE(Filho<QGroupBox>("GroupBox1")->title(), "Config. UF | SSL/TLS Internet Explorer");
  QCOMPARE(Filho<QGroupBox>("GroupBox4")->title(), "SSL Internet Explorer | NF 4.0");
  QCOMPARE(Filho<QPushButton>("btnIExplorer")->text().replace('\n', ' '), "Ajustar SSL/TLS IExplorer");
  QVERIFY(Filho<QLabel>("statusIE")->isHidden());

  // TLS 1.2 checked, the others not; all disabled.
  for (const char* nome : {"SSL30", "SSL20", "TLS10", "TLS11", "TLS12"}) {
    QCheckBox* c = Filho<QCheckBox>(nome);
    // Comparing the name with "TLS12" gives the expected state, so exactly that box must be
    // checked.
    QCOMPARE(c->isChecked(), QByteArray(nome) == "TLS12");
    QVERIFY(!c->isEnabled());
  }
  QCOMPARE(Filho<QLabel>("Label3")->text(), "Oferecido por Demarel Devodive ");
  QVERIFY(FApresentador->Avisos.empty());  // the information box comes two seconds later
}

void JanelaTest::CaixaDeInformacaoUmaVezPeloQMessageBox() {
  QStringList vistas;
  // Records each box's text, checks plain-text format and title, then clicks Ok so the box closes
  // and the test can go on.
  std::function<void(QMessageBox*)> responder = [&](QMessageBox* caixa) {
    vistas << caixa->text();
    QCOMPARE(caixa->textFormat(), Qt::PlainText);
    QCOMPARE(caixa->windowTitle(), "Quorel");
    caixa->button(QMessageBox::Ok)->click();
  };
  // Registered before the window exists so it is already armed when the delayed box appears.
  QuandoAparecer<QMessageBox>(responder);
  QElapsedTimer relogio;
  relogio.start();
  Abrir(nullptr);  // Qt's own boxes
  // Waits up to six seconds; requiring at least 1900 ms leaves 100 ms of slack below the
  // two-second delay, so a box shown at once would fail.
  QTRY_COMPARE_WITH_TIMEOUT(vistas.size(), 1, 6000);
  QVERIFY(relogio.elapsed() >= 1900);
  QCOMPARE(vistas.front(), TJanelaPrincipal::TextoInformacao());
  QVERIFY(vistas.front().startsWith("Realize analise dos serviços da fazenda por UF.\n\n\n"));
  // The three leading newlines give the heading plus two empty parts; six parts in all means two
  // more line breaks follow in the rest of the text.
  QCOMPARE(vistas.front().split('\n').size(), 6);

  // Never again in the same run.
  QuandoAparecer<QMessageBox>(responder, 2600);
  QTest::qWait(2600);
  QCOMPARE(vistas.size(), 1);
}

void JanelaTest::SeletorImportaEscolheECancela() {
  TJanelaPrincipal& j = Abrir(FApresentador);
  FApresentador->ArquivoPFX = QString::fromStdString(kPki + "/client-aes.pfx");
  // The two import clicks below expect these passwords in this order, the wrong one first.
  FApresentador->Senhas = {QString("errada"), QString::fromStdString(kSenhaPki)};

  bool visto = false;
  QuandoAparecer<TDialogoCertificado>([&](TDialogoCertificado* d) {
    visto = true;
    QCOMPARE(d->windowTitle(), "Certificado(s) Digital(is) disponível(is)");
    QVERIFY(d->findChild<QLabel*>()->text() == "Selecione o Certificado Digital para uso no aplicativo");
    QCOMPARE(d->Lista()->topLevelItemCount(), 0);
    QVERIFY(!d->BotaoOk()->isEnabled());

    d->BotaoImportar()->click();  // wrong password: refused, nothing imported
    QCOMPARE(FApresentador->Avisos.size(), std::size_t(1));
    QCOMPARE(FApresentador->Avisos.back().Tipo, TTipoAviso::taErro);
    QCOMPARE(d->Lista()->topLevelItemCount(), 0);

    d->BotaoImportar()->click();  // right password: imported and selected
    QCOMPARE(d->Lista()->topLevelItemCount(), 1);
    QTreeWidgetItem* escolhido = d->Lista()->selectedItems().value(0);
    QVERIFY(escolhido);
    QCOMPARE(escolhido->text(0), "EMPRESA MODELO LTDA");
    QCOMPARE(escolhido->text(1), "12345678000195");
    QCOMPARE(escolhido->text(4), "A1");
    QVERIFY(!escolhido->text(3).contains("vencido"));
    QVERIFY(d->BotaoOk()->isEnabled());

    // An expired one is listed and marked.
    QVERIFY(d->Importar(QString::fromStdString(kPki + "/expired.pfx"), kSenhaPki));
    QCOMPARE(d->Lista()->topLevelItemCount(), 2);
    // Column 3 carries the validity text; the single match ending in "(vencido)" must be a
    // different company from the one just chosen.
    const auto vencidos = d->Lista()->findItems("(vencido)", Qt::MatchEndsWith, 3);
    QCOMPARE(vencidos.size(), 1);
    QVERIFY(vencidos.front()->text(0) != "EMPRESA MODELO LTDA");
    // So is one whose validity has not begun, in red like it, with the day it begins.
    QVERIFY(d->Importar(QString::fromStdString(kPki + "/futuro.pfx"), kSenhaPki));
    QCOMPARE(d->Lista()->topLevelItemCount(), 3);
    const auto futuros = d->Lista()->findItems("(ainda não válido)", Qt::MatchEndsWith, 3);
    QCOMPARE(futuros.size(), 1);
    QCOMPARE(futuros.front()->text(0), "EMPRESA FUTURA LTDA");
    QCOMPARE(futuros.front()->foreground(0).color(), QColor(Qt::red));
    QVERIFY2(futuros.front()->toolTip(3).startsWith("Certificado ainda não válido: válido a partir de "),
             qPrintable(futuros.front()->toolTip(3)));

    // Each import selects the certificate it adds, so the first one is found by name and
    // reselected alone before Ok.
    escolhido = d->Lista()->findItems("EMPRESA MODELO LTDA", Qt::MatchExactly, 0).value(0);
    QVERIFY(escolhido);
    d->Lista()->clearSelection();
    escolhido->setSelected(true);
    d->BotaoOk()->click();
  });
  j.SelecionarCertificado();
  QVERIFY(visto);
  QCOMPARE(j.NumeroSerie(), kSerieCliente);
  QCOMPARE(Filho<QLabel>("empresa")->text(), "EMPRESA MODELO LTDA | CNPJ: 12345678000195");
  // Accepting stores the PFX under the temporary home, named by its serial number.
  QVERIFY(fs::exists(FCasa->Caminho() + "/dados/quorel/certificados/" + kSerieCliente + ".pfx"));

  // Cancel changes nothing.
  visto = false;
  // The store outlives the dialog, so all three imported certificates are listed; rejecting must
  // leave serial, header and the single wrong-password notice as they were.
  QuandoAparecer<TDialogoCertificado>([&](TDialogoCertificado* d) {
    visto = true;
    QCOMPARE(d->Lista()->topLevelItemCount(), 3);
    d->reject();
  });
  j.SelecionarCertificado();
  QVERIFY(visto);
  QCOMPARE(j.NumeroSerie(), kSerieCliente);
  QCOMPARE(Filho<QLabel>("empresa")->text(), "EMPRESA MODELO LTDA | CNPJ: 12345678000195");
  QCOMPARE(FApresentador->Avisos.size(), std::size_t(1));
}

// The picker's CNPJ column and the header show an alphanumeric CNPJ with its letters.
void JanelaTest::SeletorECabecalhoComCNPJAlfanumerico() {
  TJanelaPrincipal& j = Abrir(FApresentador);
  bool visto = false;
  QuandoAparecer<TDialogoCertificado>([&](TDialogoCertificado* d) {
    visto = true;
    QVERIFY(d->Importar(QString::fromStdString(kPki + "/alfa.pfx"), kSenhaPki));
    QTreeWidgetItem* escolhido = d->Lista()->selectedItems().value(0);
    QVERIFY(escolhido);
    QCOMPARE(escolhido->text(0), "EMPRESA ALFA LTDA");
    // The letters stay in the CNPJ column; nothing reduces it to digits.
    QCOMPARE(escolhido->text(1), "12ABC34501DE35");
    d->BotaoOk()->click();
  });
  j.SelecionarCertificado();
  QVERIFY(visto);
  QCOMPARE(j.NumeroSerie(), "4A1FA035");
  QCOMPARE(Filho<QLabel>("empresa")->text(), "EMPRESA ALFA LTDA | CNPJ: 12ABC34501DE35");
}

void JanelaTest::NavegadorGravaOsQuatroValores() {
  TJanelaPrincipal& j = Abrir(FApresentador);
  // The settings file lives under config/quorel in the temporary home; the four values are checked
  // as substrings, so their order in the file is not tested.
  const fs::path arquivo = FCasa->Caminho() + "/config/quorel/internet-settings.ini";
  QPushButton* botao = Filho<QPushButton>("btnIExplorer");
  QLabel* status = Filho<QLabel>("statusIE");
  botao->click();
  QVERIFY(!status->isHidden());
  // The label text keeps its embedded line break, so the comparison includes the "\n".
  QCOMPARE(status->text(), "Configurações do Certificado no \nInternet Explorer realizado com sucesso.");
  const std::string primeira = LerArquivo(arquivo);
  for (const char* valor :
       {"CertificateRevocation=0", "State=146944", "SecureProtocols=10240", "GlobalUserOffline=0"})
    QVERIFY2(primeira.find(valor) != std::string::npos, valor);

  botao->click();  // twice: the same file, the same text
  // A second click must rewrite the file byte for byte, so writing is repeatable rather than
  // appending.
  QCOMPARE(LerArquivo(arquivo), primeira);
  QVERIFY(!status->isHidden());
  QVERIFY(FApresentador->Avisos.empty());
  (void)j;
}

void JanelaTest::NavegadorQueNaoGravaMostraErro() {
  // A file where the config folder should be: nothing can be written, whoever runs the test.
  fs::create_directories(FCasa->Caminho() + "/config");
  // The stream writes "x" into a regular file named quorel, so the folder of the same name cannot
  // be created whatever the user's permissions.
  std::ofstream(FCasa->Caminho() + "/config/quorel") << "x";
  Abrir(FApresentador);
  Filho<QPushButton>("btnIExplorer")->click();
  // On failure the status label stays hidden and exactly one error notice is raised instead.
  QVERIFY(Filho<QLabel>("statusIE")->isHidden());
  QCOMPARE(FApresentador->Avisos.size(), std::size_t(1));
  QCOMPARE(FApresentador->Avisos.front().Tipo, TTipoAviso::taErro);
  QVERIFY(FApresentador->Avisos.front().Texto.startsWith("Não foi possível gravar"));
}

QTEST_MAIN(JanelaTest)
#include "JanelaTest.moc"
