#include "app/JanelaPrincipal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include "app/AbaHistorico.h"
#include "app/AbaPanorama.h"
#include "app/GravacaoHistorico.h"
#include "app/InteracaoJanela.h"
#include "app/Versao.h"
#include "dfe/PastaDosSchemas.h"
#include "historico/RegistrosDeVerificacao.h"
#include "verificacao/PastaDeLogs.h"

namespace quorel::app {

namespace fs = std::filesystem;

namespace {

// Beside the program when writable, else the user's data folder. When neither can be written the
// first save reports it, as it would for a folder that cannot be created.
fs::path PastaDeLogsPadrao() {
  const fs::path programa = QCoreApplication::applicationDirPath().toStdString();
  try {
    return PastaDeLogs({}, programa);
  } catch (const std::exception&) {
    return programa / "Logs";
  }
}

QFont Tahoma11() {
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  return f;
}

}  // namespace

const QString& TJanelaPrincipal::TextoInformacao() {
  static const QString texto = QStringLiteral(
      "Realize analise dos serviços da fazenda por UF.\n\n\n"
      "Demarel Devodive - Suporte Quorel\n"
      "E-mail: suporte@demarel.com.br\n"
      "Telefone: (98) 3232-4500, de segunda a sexta, das 8h às 18h");
  return texto;
}

TJanelaPrincipal::TJanelaPrincipal(TOpcoesJanela Opcoes, QWidget* Pai)
    : QWidget(Pai),
      FOpcoes(std::move(Opcoes)),
      FApresentador(FOpcoes.Apresentador ? FOpcoes.Apresentador : std::make_shared<TApresentadorQt>()),
      FInteracao(std::make_shared<TInteracaoJanela>(this, FApresentador)) {
  setObjectName(QStringLiteral("JanelaPrincipal"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFont(Tahoma11());

  // FormCreate: the versioned caption and the log folders (made by the Status page's runner).
  setWindowTitle(QStringLiteral("Quorel | Release: ") + VersaoDoPrograma());
  FPastaLogs = FOpcoes.PastaLogs.empty() ? PastaDeLogsPadrao() : FOpcoes.PastaLogs;
  FPastaSchemas = FOpcoes.PastaSchemas.empty() ? fs::path(PastaDosSchemas()) : FOpcoes.PastaSchemas;

  FAbas = new QTabWidget(this);
  FAbas->setObjectName(QStringLiteral("Abas"));
  FAbas->setDocumentMode(true);
  FStatus = new TPaginaStatus(
      {FPastaLogs, FPastaSchemas, FOpcoes.IniServicos, FOpcoes.HostSonda, FOpcoes.TempoLimiteMs},
      FApresentador, FInteracao);
  FAbas->addTab(FStatus, QStringLiteral("Status"));
  connect(FStatus, &TPaginaStatus::VerificacaoTerminada, this, &TJanelaPrincipal::VerificacaoTerminada);

  TAbaPanorama::TContexto panorama;
  panorama.NumeroSerie = [this] { return FStatus->NumeroSerie(); };
  panorama.Ajustes.PastaLogs = FPastaLogs;
  panorama.Ajustes.PastaSchemas = FPastaSchemas;
  panorama.Ajustes.TempoLimiteMs = static_cast<std::int32_t>(FOpcoes.TempoLimiteMs);
  panorama.Ajustes.IniServicos = FOpcoes.IniServicos;
  panorama.Sonda = FOpcoes.HostSonda;
  panorama.Apresentador = FApresentador;
  panorama.Interacao = FInteracao;
  FPanorama = new TAbaPanorama(std::move(panorama));
  FAbas->addTab(FPanorama, QStringLiteral("Panorama"));
  MontarHistorico();
  FAbas->setGeometry(0, 0, kLargura, kAltura);
  setFixedSize(kLargura, kAltura);

  // Timer1: the information box, once.
  QTimer::singleShot(kAtrasoInformacaoMs, this,
                     [this] { FApresentador->Avisar(this, TTipoAviso::taInformacao, TextoInformacao()); });
}

TJanelaPrincipal::~TJanelaPrincipal() {
  Parar();
}

void TJanelaPrincipal::MontarHistorico() {
  fs::path arquivo;
  QString aviso;
  if (!FOpcoes.SemHistorico) {
    try {
      arquivo =
          FOpcoes.ArquivoHistorico.empty() ? historico::ArquivoHistoricoPadrao() : FOpcoes.ArquivoHistorico;
    } catch (const std::exception& e) {
      aviso = TextoSeguro(std::string("Histórico: ") + e.what(), 300);
    }
  }
  FGravacao = new TGravacaoHistorico(arquivo, this);
  FHistorico = new TAbaHistorico({arquivo, {}});
  FAbas->addTab(FHistorico, QStringLiteral("Histórico"));
  FMonitor = new TMonitor(this);
  if (!aviso.isEmpty()) AvisarHistorico(aviso);

  connect(FGravacao, &TGravacaoHistorico::Aviso, this, &TJanelaPrincipal::AvisarHistorico);
  connect(FGravacao, &TGravacaoHistorico::Gravado, FHistorico, &TAbaHistorico::Atualizar);
  connect(FStatus, &TPaginaStatus::Verificada, this, [this](const TRelatorioVerificacao& r) {
    auto registros =
        historico::RegistrosDaVerificacao(r, TdoxTipoAmbiente::taProducao, FStatus->NumeroSerie(),
                                          historico::AgoraUtcMs(), historico::TOrigemVerificacao::ovJanela);
    FMonitor->Observar(registros);
    FGravacao->Registrar(std::move(registros));
  });
  connect(FPanorama, &TAbaPanorama::RodadaTerminada, this, [this] {
    const TResultadoPanorama* r = FPanorama->UltimoResultado();
    if (!r) return;
    FStatus->AvisarLogs(r->AvisosLog());
    auto registros =
        historico::RegistrosDoPanorama(*r, FPanorama->AmbienteDoPanorama(), historico::AgoraUtcMs(),
                                       historico::TOrigemVerificacao::ovJanela);
    FMonitor->Observar(registros);
    FGravacao->Registrar(std::move(registros));
  });
  connect(FHistorico, &TAbaHistorico::MonitorarAlterado, FMonitor, &TMonitor::Ligar);
  connect(FMonitor, &TMonitor::RodadaPedida, this, [this] {
    if (!FPanorama->EmExecucao()) FPanorama->Atualizar();
  });
  connect(FMonitor, &TMonitor::Alerta, this, &TJanelaPrincipal::Alerta);
}

const fs::path& TJanelaPrincipal::ArquivoHistorico() const {
  return FGravacao->Arquivo();
}

void TJanelaPrincipal::AvisarHistorico(const QString& texto) {
  FStatus->AvisarHistorico(texto);
  FHistorico->MostrarAviso(texto);
}

void TJanelaPrincipal::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (FMostrada) return;
  FMostrada = true;
  // FormShow: size, centre, focus, and every component's paths into Logs and Schemas.
  setFixedSize(kLargura, kAltura);
  if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
  FStatus->PrimeiroFoco()->setFocus(Qt::OtherFocusReason);
  FStatus->Execucao().DefinirPastas();
}

void TJanelaPrincipal::closeEvent(QCloseEvent* e) {
  Parar();
  QWidget::closeEvent(e);
}

void TJanelaPrincipal::Parar() {
  // The probe and the calls under way end now, not at their time-out; a prompt waited for gives up.
  FStatus->Parar();
  FPanorama->Parar();
}

}  // namespace quorel::app
