// The chain driven from the real window against the local SEFAZ simulator, with the test PKI's
// certificates imported into a temporary store and the internet probe on loopback ports.

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "app/AbaHistorico.h"
#include "app/AbaPanorama.h"
#include "app/GravacaoHistorico.h"
#include "app/ModeloPanorama.h"

#include "historico/THistorico.h"
#include "security/TArmazemCertificados.h"
#include "security/TConfiguracoesInternet.h"
#include "tests/app/JanelaTeste.h"
#include "tests/support/IniSimulador.h"
#include "tests/support/PortaLocal.h"
#include "tests/support/SimuladorSefaz.h"

using namespace quorel;
using namespace quorel::app;
using namespace quorel::teste;
namespace fs = std::filesystem;

namespace {

const QString kProcessoRealizado = "Processo Realizado. Verifique Resultados Obtidos!";

struct TLinhaEsperada {
  int Icone;
  QColor Cor;
  QString Texto;
};

// The embedded address tables with every host replaced by the simulator's.
std::string IniCompleto(const std::string& base) {
  std::string saida;
  for (const char* tabela : {"ZeltNFeServicos", "ZeltCTeServicos", "ZeltMDFeServicos"}) {
    std::ifstream f(std::string(QUOREL_SOURCE_DIR) + "/resources/" + tabela + ".ini");
    std::stringstream s;
    s << f.rdbuf();
    saida += std::regex_replace(s.str(), std::regex("=https://[^/\r\n]+"), "=" + base) + "\n";
  }
  return saida;
}

// Runs the window's events until the simulator has recorded n requests: the run needs the GUI thread
// (the password prompt, its rows) while the test waits.
bool EsperarRequisicoes(const TSimuladorSefaz& sim, std::size_t n) {
  QEventLoop laco;
  std::atomic<bool> chegaram = false;
  std::jthread espera([&] {
    chegaram = sim.EsperarRequisicoes(n, std::chrono::seconds(60));
    QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
  });
  laco.exec();
  return chegaram;
}

int IndiceUF(const char* sigla) {
  for (int i = 0; i < kNumUFs; ++i)
    if (std::string(TabelaUF()[i].sigla) == sigla) return i;
  return -1;
}

}  // namespace

class CadeiaJanelaTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void TudoVerdeContraOSimulador();
  void OfflineDaContingenciaEFecha_data();
  void OfflineDaContingenciaEFecha();
  void CertificadoVencido();
  void ServicoForaDeOperacaoEmVermelho();
  void ErroDeTransmissaoTerminaComCaixaDeErro();
  void SemCertificadoMostraAMensagem();
  void SenhaCanceladaEncerraComMensagemClara();
  void TempoNaSenhaNaoEhLatencia();
  void LogNaoGravadoAvisadoUmaVezNoRodape();
  void GuiNaoBloqueiaDuranteAChamada();
  void FecharDuranteAChamadaEncerraNaHora();
  void PanoramaDas27UFsComAsRegrasDeFrequencia();
  void ConfiancaAoLadoDaLinhaEModoEstritoPelaAbaPanorama();
  void HistoricoGuardaCadaVerificacaoEMonitorarAvisaAMudanca();
  void HistoricoDanificadoNaoImpedeAVerificacao();

 private:
  // The window pointed at the simulator; the certificate from the store when `pfx` is given.
  TJanelaPrincipal& Abrir(const TSimuladorSefaz& sim, const std::string& hostSonda,
                          const std::string& pfx = kPki + "/client-aes.pfx", const std::string& schemas = {});
  void Rodar(const char* uf = "SP");
  void Comparar(TEtapaVerificacao e, const TLinhaEsperada& esperada);
  // Until the window's history writes are done.
  void EsperarHistorico();
  // The boxes other than the start-up information box.
  std::vector<TAviso> Avisos() const;

  std::unique_ptr<TCasaTemporaria> FCasa;
  std::shared_ptr<TApresentadorTeste> FApresentador;
  std::unique_ptr<TPortaLocal> FInternet;
  std::unique_ptr<TJanelaPrincipal> FJanela;
  long FTempoLimiteMs = 5000;
};

void CadeiaJanelaTest::init() {
  FCasa = std::make_unique<TCasaTemporaria>();
  FApresentador = std::make_shared<TApresentadorTeste>();
  FInternet = std::make_unique<TPortaLocal>(true);
}

void CadeiaJanelaTest::cleanup() {
  FTempoLimiteMs = 5000;
  FJanela.reset();
  FInternet.reset();
  FCasa.reset();
}

TJanelaPrincipal& CadeiaJanelaTest::Abrir(const TSimuladorSefaz& sim, const std::string& hostSonda,
                                          const std::string& pfx, const std::string& schemas) {
  const std::string ini = FCasa->Caminho() + "/servicos.ini";
  EscreverIniSimulador(ini, sim.Url(""));
  TOpcoesJanela o;
  o.PastaLogs = FCasa->Caminho() + "/Logs";
  o.PastaSchemas = schemas.empty() ? std::string(QUOREL_SOURCE_DIR) + "/resources/Schemas" : schemas;
  o.IniServicos = ini;
  o.HostSonda = hostSonda;
  o.TempoLimiteMs = FTempoLimiteMs;
  o.Apresentador = FApresentador;
  FJanela = std::make_unique<TJanelaPrincipal>(o);
  FJanela->show();
  if (!QTest::qWaitForWindowExposed(FJanela.get())) qFatal("janela não apareceu");
  if (!pfx.empty()) {
    const TItemArmazem item = TArmazemCertificados().ImportarPFX(pfx, kSenhaPki);
    FApresentador->SerieEscolhida = item.NumeroSerie;
    FJanela->SelecionarCertificado();
    if (FJanela->NumeroSerie() != item.NumeroSerie) qFatal("certificado não escolhido");
    FApresentador->Senhas = {QString::fromStdString(kSenhaPki)};
  }
  return *FJanela;
}

void CadeiaJanelaTest::Rodar(const char* uf) {
  FJanela->findChild<QComboBox*>("cbUF")->setCurrentText(uf);
  QSignalSpy fim(FJanela.get(), &TJanelaPrincipal::VerificacaoTerminada);
  FJanela->findChild<QPushButton*>("STervo")->click();
  QVERIFY(fim.wait(30000));
  QVERIFY(!FJanela->EmExecucao());
  for (const char* nome : {"SelecionaCertificado", "STervo", "btnIExplorer"})
    QVERIFY2(FJanela->findChild<QPushButton*>(nome)->isEnabled(), nome);
  // The focus is back on the button that started the run, never left in the UF list.
  QCOMPARE(FJanela->focusWidget(), FJanela->findChild<QPushButton*>("STervo"));
}

void CadeiaJanelaTest::Comparar(TEtapaVerificacao e, const TLinhaEsperada& esperada) {
  QLabel* rotulo = FJanela->RotuloDaLinha(e);
  QCOMPARE(rotulo->text(), esperada.Texto);
  QCOMPARE(FJanela->IconeDaLinha(e), esperada.Icone);
  if (esperada.Cor.isValid()) QCOMPARE(rotulo->palette().color(QPalette::WindowText), esperada.Cor);
}

void CadeiaJanelaTest::EsperarHistorico() {
  QSignalSpy ociosa(&FJanela->Gravacao(), &TGravacaoHistorico::Ociosa);
  while (FJanela->Gravacao().Ocupada()) QVERIFY(ociosa.wait(10000));
}

std::vector<TAviso> CadeiaJanelaTest::Avisos() const {
  std::vector<TAviso> r;
  for (const TAviso& a : FApresentador->Avisos)
    if (a.Texto != TJanelaPrincipal::TextoInformacao()) r.push_back(a);
  return r;
}

const QColor kVerde(0, 128, 0), kVermelho(255, 0, 0), kAzul(0, 0, 255);

void CadeiaJanelaTest::TudoVerdeContraOSimulador() {
  TSimuladorSefaz sim;
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  QCOMPARE(j.findChild<QLabel*>("empresa")->text(), "EMPRESA MODELO LTDA | CNPJ: 12345678000195");
  Rodar("SP");

  QCOMPARE(j.findChild<QLabel*>("UF")->text(), "SP");
  Comparar(TEtapaVerificacao::evInternet, {kIconeSucesso, kVerde, "Internet: Online"});
  const QString cert = j.RotuloDaLinha(TEtapaVerificacao::evCertificado)->text();
  QVERIFY2(
      QRegularExpression("^Certificado: Válido! Vencendo em \\d\\d/\\d\\d/\\d{4}$").match(cert).hasMatch(),
      qPrintable(cert));
  Comparar(TEtapaVerificacao::evNFe, {kIconeSucesso, kVerde, "NFe: Serviço em Operação"});
  Comparar(TEtapaVerificacao::evCTe, {kIconeSucesso, kVerde, "CTe: Serviço em Operação"});
  Comparar(TEtapaVerificacao::evNFCe, {kIconeSucesso, kVerde, "NFCe: Serviço em Operação"});
  Comparar(TEtapaVerificacao::evMDFe, {kIconeSucesso, kVerde, "MDFe: Serviço em Operação"});
  QVERIFY(j.RotuloDaLinha(TEtapaVerificacao::evNFe)->toolTip().contains("cStat: 107"));
  QVERIFY(j.RotuloDaLinha(TEtapaVerificacao::evCertificado)->toolTip().contains("Vencimento: "));

  const auto avisos = Avisos();
  QCOMPARE(avisos.size(), std::size_t(1));
  QCOMPARE(avisos.front().Tipo, TTipoAviso::taInformacao);
  QCOMPARE(avisos.front().Texto, kProcessoRealizado);
  // The four components asked the store PFX's password once between them.
  QCOMPARE(FApresentador->SenhasPedidas, 1);
  QCOMPARE(sim.Requisicoes().size(), std::size_t(4));
  for (const char* sub : {"NFe", "CTe", "NFCe", "MDFe"}) QVERIFY2(!fs::is_empty(j.PastaLogs() / sub), sub);
}

void CadeiaJanelaTest::OfflineDaContingenciaEFecha_data() {
  QTest::addColumn<bool>("semSchemas");
  QTest::newRow("com schemas") << false;
  QTest::newRow("sem pasta de schemas") << true;
}

void CadeiaJanelaTest::OfflineDaContingenciaEFecha() {
  QFETCH(bool, semSchemas);
  TSimuladorSefaz sim;
  TPortaLocal fechada(false);
  const std::string vazia = FCasa->Caminho() + "/sem-schemas/";
  fs::create_directories(vazia);
  TJanelaPrincipal& j =
      Abrir(sim, fechada.Host(), kPki + "/client-aes.pfx", semSchemas ? vazia : std::string());
  Rodar("SP");
  Comparar(TEtapaVerificacao::evInternet, {kIconeFalha, kVermelho, "Internet: Offline"});
  QCOMPARE(j.IconeDaLinha(TEtapaVerificacao::evCertificado), kIconeSucesso);
  Comparar(TEtapaVerificacao::evNFe, {kIconeContingencia, kAzul, "NFe: Contigência Ativo"});
  Comparar(TEtapaVerificacao::evCTe, {kIconeContingencia, kAzul, "CTe: Contigência Ativo"});
  Comparar(TEtapaVerificacao::evNFCe, {kIconeContingencia, kAzul, "NFCe: Contigência Ativo"});
  Comparar(TEtapaVerificacao::evMDFe, {kIconeContingencia, kAzul, "MDFe: Contigência Ativo"});
  const auto avisos = Avisos();
  QCOMPARE(avisos.size(), std::size_t(1));
  QCOMPARE(avisos.front().Texto, kProcessoRealizado);
  QVERIFY(sim.Requisicoes().empty());
}

void CadeiaJanelaTest::CertificadoVencido() {
  TSimuladorSefaz sim;
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host(), kPki + "/expired.pfx");
  Rodar("SP");
  const QString cert = j.RotuloDaLinha(TEtapaVerificacao::evCertificado)->text();
  QVERIFY2(cert.startsWith("Certificado: Vencido em "), qPrintable(cert));
  QCOMPARE(j.IconeDaLinha(TEtapaVerificacao::evCertificado), kIconeFalha);
  Comparar(TEtapaVerificacao::evNFe, {kIconeFalha, kVermelho, "NFe: Impossível Verificar"});
  Comparar(TEtapaVerificacao::evCTe, {kIconeFalha, kVermelho, "CTe: Impossível Verificar"});
  Comparar(TEtapaVerificacao::evNFCe, {kIconeContingencia, kAzul, "NFCe: Contigência Ativo"});
  Comparar(TEtapaVerificacao::evMDFe, {kIconeFalha, kVermelho, "MDFe: Impossível Verificar"});
  QCOMPARE(Avisos().back().Texto, kProcessoRealizado);
  QVERIFY(sim.Requisicoes().empty());
  QCOMPARE(FApresentador->SenhasPedidas, 0);  // no call, no key
}

void CadeiaJanelaTest::ServicoForaDeOperacaoEmVermelho() {
  TSimuladorSefaz sim({.Regras = {"servico=cte cstat=108", "servico=mdfe cstat=109"}});
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  Rodar("SP");
  Comparar(TEtapaVerificacao::evCTe,
           {kIconeFalha, kVermelho, "CTe: Serviço Paralisado Momentaneamente (curto prazo)"});
  Comparar(TEtapaVerificacao::evMDFe, {kIconeFalha, kVermelho, "MDFe:: Serviço Paralisado sem Previsão"});
  Comparar(TEtapaVerificacao::evNFe, {kIconeSucesso, kVerde, "NFe: Serviço em Operação"});
  QVERIFY(j.RotuloDaLinha(TEtapaVerificacao::evCTe)->toolTip().contains("cStat: 108"));
  QCOMPARE(Avisos().back().Texto, kProcessoRealizado);
}

void CadeiaJanelaTest::ErroDeTransmissaoTerminaComCaixaDeErro() {
  TSimuladorSefaz sim({.Regras = {"caminho=/cte/* falha=reset"}});
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  Rodar("SP");
  const auto avisos = Avisos();
  QCOMPARE(avisos.size(), std::size_t(1));
  QCOMPARE(avisos.front().Tipo, TTipoAviso::taErro);
  QVERIFY2(avisos.front().Texto.startsWith(
               "WebService Consulta Status serviço:\n- Inativo ou Inoperante tente novamente.\n"),
           qPrintable(avisos.front().Texto));
  // Every row ends final: the CT-e call that failed says so and names the layer (the raw text in its
  // tooltip), and the families asked at the same time show their answers.
  Comparar(TEtapaVerificacao::evNFe, {kIconeSucesso, kVerde, "NFe: Serviço em Operação"});
  Comparar(TEtapaVerificacao::evCTe, {kIconeFalha, kVermelho, "CTe: Falha na consulta (Troca HTTP)"});
  QVERIFY(!j.RotuloDaLinha(TEtapaVerificacao::evCTe)->toolTip().isEmpty());
  Comparar(TEtapaVerificacao::evNFCe, {kIconeSucesso, kVerde, "NFCe: Serviço em Operação"});
  Comparar(TEtapaVerificacao::evMDFe, {kIconeSucesso, kVerde, "MDFe: Serviço em Operação"});
}

void CadeiaJanelaTest::SemCertificadoMostraAMensagem() {
  TSimuladorSefaz sim;
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host(), std::string());
  Rodar("SP");
  const auto avisos = Avisos();
  QCOMPARE(avisos.size(), std::size_t(1));
  QCOMPARE(avisos.front().Tipo, TTipoAviso::taAtencao);
  QCOMPARE(avisos.front().Texto,
           "Nenhum Certificado Digital Informado.\nInforme o certificado digital para validar.");
  const char* reinicio[] = {"Status da Internet", "Status do Certificado", "Status da NFe",
                            "Status do CTe",      "Status da NFCe",        "Status da MDFe"};
  for (std::size_t i = 0; i < std::size(reinicio); ++i)  // the window's six designed rows
    Comparar(static_cast<TEtapaVerificacao>(i), {kIconeAguardando, QColor(), QString::fromUtf8(reinicio[i])});
  QCOMPARE(j.findChild<QLabel*>("UF")->text(), "Selecione o estado...");
  QVERIFY(sim.Requisicoes().empty());
}

void CadeiaJanelaTest::SenhaCanceladaEncerraComMensagemClara() {
  TSimuladorSefaz sim;
  Abrir(sim, FInternet->Host());
  FApresentador->Senhas.clear();  // the person cancels the prompt
  Rodar("SP");
  const auto avisos = Avisos();
  QCOMPARE(avisos.size(), std::size_t(1));
  QCOMPARE(avisos.front().Tipo, TTipoAviso::taErro);
  // The prompt's own message alone: no SEFAZ failure, no "Inativo ou Inoperante".
  QCOMPARE(avisos.front().Texto,
           "Senha do Certificado Digital não informada: operação cancelada pelo usuário.");
  QCOMPARE(FApresentador->SenhasPedidas, 1);  // asked once for the four components, never again
  QVERIFY(sim.Requisicoes().empty());
  // No row stays under way or reads as a failure of the service; the history keeps nothing of it.
  for (TFamiliaStatus f : kFamiliasEmOrdem)
    if (Familia(f).Padrao)  // the window asks the default families
      Comparar(EtapaDaFamilia(f),
               {kIconeAguardando, QColor(), DeTexto(Familia(f).Prefixo) + "não consultado"});
  EsperarHistorico();
  if (fs::exists(FJanela->ArquivoHistorico())) {
    historico::THistorico h(FJanela->ArquivoHistorico(), true);
    int linhas = 0;
    h.Percorrer({}, [&](const historico::TRegistroHistorico&) { ++linhas; });
    QCOMPARE(linhas, 0);
  }
}

// The time a person takes at the prompt is not the service's latency: each call's duration (shown,
// kept in the history, plotted) starts once the password is given.
void CadeiaJanelaTest::TempoNaSenhaNaoEhLatencia() {
  TSimuladorSefaz sim;
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  std::chrono::steady_clock::time_point respondida;
  FApresentador->AoPedirSenha = [&] {
    QTest::qWait(500);  // typing
    respondida = std::chrono::steady_clock::now();
  };
  std::optional<TRelatorioVerificacao> relatorio;
  std::chrono::steady_clock::time_point fim;
  connect(&j.Status(), &TPaginaStatus::Verificada, this, [&](const TRelatorioVerificacao& r) {
    fim = std::chrono::steady_clock::now();
    relatorio = r;
  });
  Rodar("SP");
  QVERIFY(relatorio);
  QCOMPARE(FApresentador->SenhasPedidas, 1);
  const auto depois = std::chrono::duration_cast<std::chrono::milliseconds>(fim - respondida).count();
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    if (!Familia(f).Padrao) continue;  // the window asks the default families
    const TResultadoEtapa& l = relatorio->Linha(EtapaDaFamilia(f));
    QVERIFY2(l.ChamadaFeita, NomeFamilia(f).data());
    QVERIFY2(l.DuracaoMs <= depois, qPrintable(QStringLiteral("%1: %2 ms, %3 ms depois da senha")
                                                   .arg(NomeFamilia(f).data())
                                                   .arg(l.DuracaoMs)
                                                   .arg(depois)));
  }
}

// A log that cannot be kept (a file where the NF-e folder was) never turns the SEFAZ's answer into a
// failure: the rows and the closing box are those of a good run, and the footer tells it once for
// the run; the next run that keeps its logs clears it.
void CadeiaJanelaTest::LogNaoGravadoAvisadoUmaVezNoRodape() {
  TSimuladorSefaz sim;
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  const fs::path nfe = j.PastaLogs() / "NFe";
  fs::remove_all(nfe);
  std::ofstream(nfe) << "no lugar da pasta";
  Rodar("SP");
  Comparar(TEtapaVerificacao::evNFe, {kIconeSucesso, kVerde, "NFe: Serviço em Operação"});
  QCOMPARE(Avisos().back().Texto, kProcessoRealizado);
  QLabel* rodape = j.findChild<QLabel*>("AvisoHistorico");
  QVERIFY(rodape->isVisible());
  const QString aviso = "Log da chamada não gravado (o resultado vale): ";
  QVERIFY2(rodape->text().startsWith(aviso), qPrintable(rodape->text()));
  QCOMPARE(rodape->text().count(aviso), 1);

  fs::remove(nfe);
  fs::create_directory(nfe);
  FApresentador->Senhas = {QString::fromStdString(kSenhaPki)};
  Rodar("SP");
  QVERIFY(!rodape->isVisible());
}

// A reply held for a second: the GUI thread keeps running its timers, shows the under-way text and
// keeps the buttons disabled meanwhile (a functional check, not a timing target).
void CadeiaJanelaTest::GuiNaoBloqueiaDuranteAChamada() {
  TSimuladorSefaz sim({.Regras = {"atraso=1000"}});
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  int batidas = 0;
  bool viuVerificando = false, botoesDesligados = true;
  QTimer relogio;
  relogio.setInterval(20);
  QObject::connect(&relogio, &QTimer::timeout, [&] {
    if (!j.EmExecucao()) return;
    ++batidas;
    viuVerificando |= j.RotuloDaLinha(TEtapaVerificacao::evNFe)->text() == "Verificando Serviço da NFe...";
    botoesDesligados &= !j.findChild<QPushButton*>("STervo")->isEnabled() &&
                        !j.findChild<QPushButton*>("SelecionaCertificado")->isEnabled() &&
                        !j.findChild<QPushButton*>("btnIExplorer")->isEnabled();
  });
  relogio.start();
  Rodar("SP");
  QVERIFY2(batidas >= 10, qPrintable(QString::number(batidas)));
  QVERIFY(viuVerificando);
  QVERIFY(botoesDesligados);
  Comparar(TEtapaVerificacao::evMDFe, {kIconeSucesso, kVerde, "MDFe: Serviço em Operação"});
}

// Closing the window while CT-e waits on a silent server (time-out two minutes) ends the run at once:
// the close returns with nothing left running, no box is shown, and the call that was cut short
// leaves no history row (a time-out would have left a failure).
void CadeiaJanelaTest::FecharDuranteAChamadaEncerraNaHora() {
  TSimuladorSefaz sim({.Regras = {"caminho=/cte/* falha=silencio"}});
  FTempoLimiteMs = 120000;
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  j.findChild<QComboBox*>("cbUF")->setCurrentText("SP");
  j.findChild<QPushButton*>("STervo")->click();
  QVERIFY(EsperarRequisicoes(sim, 4));  // the four calls go at once
  QElapsedTimer relogio;
  relogio.start();
  j.close();
  qInfo("fechada em %lld ms", static_cast<long long>(relogio.elapsed()));
  QVERIFY(!j.EmExecucao());
  QCoreApplication::processEvents();
  QVERIFY(Avisos().empty());
  if (fs::exists(j.ArquivoHistorico())) {
    historico::THistorico h(j.ArquivoHistorico(), true);
    h.Percorrer({}, [](const historico::TRegistroHistorico& r) {
      QVERIFY2(r.Familia != TFamiliaStatus::fsCTe, "the cut call was recorded");
    });
  }
}

// The Panorama tab: every UF × family from the engine, cells iconed like the rows with the facts in
// the tooltip; a second round within 3 minutes asks nothing and says when it may.
void CadeiaJanelaTest::PanoramaDas27UFsComAsRegrasDeFrequencia() {
  TSimuladorSefaz sim({.Regras = {"servico=mdfe cstat=656"}});
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  std::ofstream(FCasa->Caminho() + "/servicos.ini") << IniCompleto(sim.Url(""));
  TAbaPanorama& aba = j.Panorama();
  QSignalSpy rodada(&aba, &TAbaPanorama::RodadaTerminada);
  aba.findChild<QPushButton*>("btnAtualizar")->click();
  QVERIFY(rodada.wait(60000));
  QCOMPARE(FApresentador->SenhasPedidas, 1);  // once for the engine's components
  const std::size_t pedidos = sim.Requisicoes().size();
  QVERIFY2(pedidos > 10 && pedidos < 108,
           qPrintable(QString::number(pedidos)));  // shared endpoints asked once

  const auto sp = static_cast<std::size_t>(IndiceUF("SP"));
  const auto mg = static_cast<std::size_t>(IndiceUF("MG"));
  QCOMPARE(aba.IconeDaCelula(sp, TFamiliaStatus::fsNFe), kIconeSucesso);
  QCOMPARE(aba.IconeDaCelula(sp, TFamiliaStatus::fsCTe), kIconeSucesso);
  QCOMPARE(aba.IconeDaCelula(sp, TFamiliaStatus::fsMDFe), kIconeFalha);
  QCOMPARE(aba.IconeDaCelula(mg, TFamiliaStatus::fsNFCe), kIconeSucesso);
  const auto dica = [&](std::size_t uf, TFamiliaStatus f) {
    return aba.Modelo()->Celula(uf, f).data(Qt::ToolTipRole).toString();
  };
  const QString nfe = dica(sp, TFamiliaStatus::fsNFe);
  QVERIFY2(nfe.contains("cStat: 107"), qPrintable(nfe));
  QVERIFY(nfe.contains("Respondido há"));
  QVERIFY(dica(mg, TFamiliaStatus::fsMDFe).contains("cStat: 656"));
  // The tab asks and shows the default families only.
  for (TFamiliaStatus f : aba.Modelo()->Familias()) QVERIFY2(Familia(f).Padrao, NomeFamilia(f).data());
  QCOMPARE(aba.Modelo()->rowCount(), 4);

  // Again at once: the rate rules hold every endpoint back; the cells keep their answers.
  aba.findChild<QPushButton*>("btnAtualizar")->click();
  QVERIFY(rodada.wait(60000));
  QCOMPARE(sim.Requisicoes().size(), pedidos);
  QCOMPARE(aba.IconeDaCelula(sp, TFamiliaStatus::fsNFe), kIconeSucesso);
  QVERIFY(dica(sp, TFamiliaStatus::fsNFe).contains("Próxima consulta permitida às"));
  QVERIFY(dica(sp, TFamiliaStatus::fsMDFe).contains("cStat 656"));
  QCOMPARE(FApresentador->SenhasPedidas, 1);
}

// The simulator's server certificate comes from the test root and the test certificate is no
// ICP-Brasil one: a mark beside those rows with the reason in its tooltip, the rows as designed. The
// Panorama tab's check box turns strict mode on in internet-settings.ini, and the next run refuses
// the server before anything is sent.
void CadeiaJanelaTest::ConfiancaAoLadoDaLinhaEModoEstritoPelaAbaPanorama() {
  TSimuladorSefaz sim;
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  Rodar("SP");
  Comparar(TEtapaVerificacao::evNFe, {kIconeSucesso, kVerde, "NFe: Serviço em Operação"});
  QLabel* marcaNFe = j.MarcaDaLinha(TEtapaVerificacao::evNFe);
  QVERIFY(marcaNFe->isVisible());
  QVERIFY2(marcaNFe->toolTip().contains("servidor não verificado: emissor desconhecido"),
           qPrintable(marcaNFe->toolTip()));
  QVERIFY(j.RotuloDaLinha(TEtapaVerificacao::evNFe)->toolTip().contains("servidor não verificado"));
  QLabel* marcaCert = j.MarcaDaLinha(TEtapaVerificacao::evCertificado);
  QVERIFY(marcaCert->isVisible());
  QVERIFY2(
      marcaCert->toolTip().contains("Certificado não emitido pela ICP-Brasil: SEFAZ recusará documentos"),
      qPrintable(marcaCert->toolTip()));
  QVERIFY(!j.MarcaDaLinha(TEtapaVerificacao::evInternet)->isVisible());
  QCOMPARE(Avisos().back().Texto, kProcessoRealizado);
  QCOMPARE(sim.Requisicoes().size(), std::size_t(4));

  auto* estrito = j.Panorama().findChild<QCheckBox*>("chkVerificarServidor");
  QVERIFY(estrito);
  QVERIFY(!estrito->isChecked());
  estrito->click();
  {
    TConfiguracoesInternet c;
    c.Ler();
    QVERIFY(c.VerificarServidor());
  }
  Rodar("SP");
  // A refused call ends the chain as a transmission error does: its row keeps the designed look.
  QVERIFY2(
      j.RotuloDaLinha(TEtapaVerificacao::evNFe)->toolTip().contains("Servidor não comprovou sua identidade"),
      qPrintable(j.RotuloDaLinha(TEtapaVerificacao::evNFe)->toolTip()));
  QCOMPARE(Avisos().back().Tipo, TTipoAviso::taErro);
  QCOMPARE(sim.Requisicoes().size(), std::size_t(4));  // nothing reached the refused server

  estrito->click();
  TConfiguracoesInternet c;
  c.Ler();
  QVERIFY(!c.VerificarServidor());
}

// Every run of the window lands in the history (the default file under the temporary home), and with
// "Monitorar" on a service that comes back is announced once.
void CadeiaJanelaTest::HistoricoGuardaCadaVerificacaoEMonitorarAvisaAMudanca() {
  TSimuladorSefaz sim({.Regras = {"servico=cte n=1 cstat=108"}});  // the first CT-e call only
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host(), {});
  QCOMPARE(j.ArquivoHistorico(), fs::path(FCasa->Caminho()) / "dados/quorel/historico.sqlite");
  QSignalSpy alertas(&j, &TJanelaPrincipal::Alerta);
  // Switched on before a certificate is chosen: its first panorama round says so and calls nothing.
  j.Historico().findChild<QCheckBox*>("chkMonitorar")->setChecked(true);
  QCOMPARE(Avisos().size(), std::size_t(1));
  QCOMPARE(Avisos().front().Tipo, TTipoAviso::taAtencao);
  QVERIFY(!j.Panorama().EmExecucao());
  QCOMPARE(sim.Requisicoes().size(), std::size_t(0));

  const TItemArmazem item = TArmazemCertificados().ImportarPFX(kPki + "/client-aes.pfx", kSenhaPki);
  FApresentador->SerieEscolhida = item.NumeroSerie;
  j.SelecionarCertificado();
  FApresentador->Senhas = {QString::fromStdString(kSenhaPki)};
  Rodar("SP");  // CT-e answers 108: the baseline
  QCOMPARE(alertas.size(), 0);
  Rodar("SP");  // CT-e is back
  QCOMPARE(alertas.size(), 1);
  QCOMPARE(alertas[0][0].toString(), "SEFAZ CTe SP");
  QCOMPARE(alertas[0][1].toString(), "Em operação novamente.");

  EsperarHistorico();
  historico::THistorico h(j.ArquivoHistorico(), true);
  std::vector<historico::TRegistroHistorico> v;
  h.Percorrer({}, [&](const historico::TRegistroHistorico& r) { v.push_back(r); });
  QCOMPARE(v.size(), std::size_t(8));
  int cte108 = 0;
  for (const auto& r : v) {
    QCOMPARE(historico::NomeOrigem(r.Origem), std::string_view("janela"));
    QCOMPARE(r.SerieCertificado, item.NumeroSerie);
    QCOMPARE(r.UF, std::string("SP"));
    cte108 += r.Familia == TFamiliaStatus::fsCTe && r.cStat == 108;
  }
  QCOMPARE(cte108, 1);
  QVERIFY(!j.findChild<QLabel*>("AvisoHistorico")->isVisible());
}

// A damaged history file is told once in the window and the run ends as it would without it.
void CadeiaJanelaTest::HistoricoDanificadoNaoImpedeAVerificacao() {
  TSimuladorSefaz sim;
  const std::string arquivo = FCasa->Caminho() + "/dados/quorel/historico.sqlite";
  fs::create_directories(fs::path(arquivo).parent_path());
  std::ofstream(arquivo) << std::string(4096, 'Q');
  TJanelaPrincipal& j = Abrir(sim, FInternet->Host());
  Rodar("SP");
  Comparar(TEtapaVerificacao::evMDFe, {kIconeSucesso, kVerde, "MDFe: Serviço em Operação"});
  QCOMPARE(Avisos().size(), std::size_t(1));
  QCOMPARE(Avisos().front().Texto, kProcessoRealizado);
  EsperarHistorico();
  QLabel* aviso = j.findChild<QLabel*>("AvisoHistorico");
  QVERIFY(aviso->text().contains("file is not a database"));
  QVERIFY(aviso->text().contains("a verificação continua sem histórico"));
}

QTEST_MAIN(CadeiaJanelaTest)
#include "CadeiaJanelaTest.moc"
