/*
 * Builds and drives the main window: a Status page laid out at fixed designed positions, plus the
 * Panorama and History tabs. The constructor prepares the folders, pages, components and
 * verification chain; the chain's rows and end come back queued to MostrarLinha and AoFim. Each
 * run is a QThread held in FTrabalho. VerificacaoTerminada is emitted only once the report has
 * been handled and the thread has been joined, whichever comes first. FPedidoSenha shares the
 * password answer within a run. History rows are written synchronously through FGravador,
 * refreshing the History tab and, while monitoring, raising alerts.
 */
#include "app/JanelaPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AbaHistorico.h"
#include "app/AbaPanorama.h"
#include "app/Aparencia.h"
#include "app/Versao.h"
#include "dfe/PastaDosSchemas.h"
#include "dfe/TConfiguracoes.h"
#include "dfe/TZeltNFe.h"
#include "historico/RegistrosDeVerificacao.h"
#include "security/TDFeCapicom.h"
#include "security/TDFeSSL.h"
#include "verificacao/PastaDeLogs.h"
#include "verificacao/ResumoConfianca.h"
#include "verificacao/TAjusteNavegador.h"
#include "xml/Fuso.h"

namespace quorel::app {

namespace fs = std::filesystem;

namespace {

// The 27 UFs in the designed order of the list.
constexpr const char* kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// The designed rows: holder and label names, text, icon and label y inside "Status dos Serviços".
struct TLinhaDesenhada {
  // Object name of the row's icon button. The trust mark's name is built from it plus "Confianca".
  const char* Icone;
  const char* Rotulo;
  const char* Texto;
  // Vertical positions inside the group. The label and the mark are placed two pixels above
  // YRotulo.
  int YIcone, YRotulo;
};
// Entry i fills slot i of FLinhas; MontarLinhas asserts that the two counts match.
constexpr TLinhaDesenhada kLinhas[] = {
    {"statusnet", "statusnett", "Status da Internet", 27, 30},
    {"StatusCertificado", "Statuscertificadoo", "Status Certificado", 45, 49},
    {"tervo", "tervoe", "Status da NFe", 65, 68},
    {"StatusCte", "StatusCtee", "Status da CTe", 83, 87},
    {"StatusNFCe", "StatusNFCee", "Status da NFCe", 101, 104},
    {"statusMDFe", "statusMDFee", "Status da MDFe", 123, 124},
};

const QColor kMarinho(0x00, 0x00, 0x80);

// Sizes are set in pixels, to match the pixel positions used throughout the layout.
QFont Fonte(const char* familia, int pixels, bool negrito = false) {
  QFont f(QString::fromLatin1(familia));
  f.setPixelSize(pixels);
  f.setBold(negrito);
  return f;
}

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto) {
  auto* l = new QLabel(texto, pai);
  l->setObjectName(QString::fromLatin1(nome));
  l->setTextFormat(Qt::PlainText);  // nothing shown here is ever rich text
  return l;
}

// Beside the program when writable, else the user's data folder. When neither can be written the
// first save reports it, as it would for a folder that cannot be created.
fs::path PastaDeLogsPadrao() {
  // If PastaDeLogs raises, the Logs folder beside the program is returned anyway, and the first
  // save reports the problem.
  const fs::path programa = QCoreApplication::applicationDirPath().toStdString();
  try {
    return PastaDeLogs({}, programa);
  } catch (const std::exception&) {
    return programa / "Logs";
  }
}

// The tooltip of a row: the facts behind its text.
QString DicaDaLinha(const TResultadoEtapa& l) {
  QString s;
  // The expiry line appears only for the certificate row with a known date; the second part stays
  // empty unless VenceEmBreve.
  if (l.Etapa == TEtapaVerificacao::evCertificado && !l.Vencimento.Vazia()) {
    s = JuntarLinhas({QStringLiteral("Vencimento: ") + QString::fromStdString(DataBR(l.Vencimento)),
                      l.VenceEmBreve
                          ? QStringLiteral("Atenção: o certificado ") + TextoSeguro(l.AvisoVencimento) + "."
                          : QString()});
  }
  if (l.Etapa == TEtapaVerificacao::evCertificado && l.ForaDaICPBrasil)
    s = JuntarLinhas({s, QStringLiteral("Atenção: ") + QString::fromUtf8(kAvisoNaoICPBrasil) + "."});
  // Response details are added when a call was made or something failed. The return is passed only
  // when a call was made, and null otherwise.
  if (l.ChamadaFeita || l.Diagnostico.Falhou() || !l.TextoErro.empty())
    s = JuntarLinhas(
        {s, TextoDaResposta(l.ChamadaFeita ? &l.Retorno : nullptr, l.DuracaoMs, l.Diagnostico, l.TextoErro)});
  if (l.Servidor.Avaliado) s = JuntarLinhas({s, TextoSeguro(TextoConfianca(l.Servidor), 400)});
  return ComoDica(s);
}

}  // namespace

const QString& TJanelaPrincipal::TextoInformacao() {
  // Built on the first call and kept for the life of the program.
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
      FPedidoSenha(this, [this](const TItemArmazem& c) { return PerguntarSenha(c); }) {
  setObjectName(QStringLiteral("JanelaPrincipal"));
  // A fixed-size window with minimise and close buttons but no maximise button.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFont(Fonte("Tahoma", 11));

  // FormCreate: the versioned caption and the log folders.
  setWindowTitle(QStringLiteral("Quorel | Release: ") + VersaoDoPrograma());
  // Empty option paths fall back to the defaults. The log folders are created before any component
  // uses them.
  FPastaLogs = FOpcoes.PastaLogs.empty() ? PastaDeLogsPadrao() : FOpcoes.PastaLogs;
  FPastaSchemas = FOpcoes.PastaSchemas.empty() ? fs::path(PastaDosSchemas()) : FOpcoes.PastaSchemas;
  TComponentesVerificacao::CriarPastasDeLogs(FPastaLogs);

  FAbas = new QTabWidget(this);
  FAbas->setObjectName(QStringLiteral("Abas"));
  FAbas->setDocumentMode(true);
  FAbas->addTab(MontarPaginaStatus(), QStringLiteral("Status"));
  TAbaPanorama::TContexto panorama;
  // The panorama reads the serial number through a callback, so each round sees the current choice
  // rather than a copy taken now.
  panorama.NumeroSerie = [this] { return FNumeroSerie; };
  panorama.Ajustes.PastaLogs = FPastaLogs;
  panorama.Ajustes.PastaSchemas = FPastaSchemas;
  panorama.Ajustes.TempoLimiteMs = static_cast<std::int32_t>(FOpcoes.TempoLimiteMs);
  panorama.Ajustes.IniServicos = FOpcoes.IniServicos;
  panorama.Sonda = FOpcoes.HostSonda;
  panorama.Apresentador = FApresentador;
  panorama.PerguntarSenha = [this](const TItemArmazem& c) { return PerguntarSenha(c); };
  FPanorama = new TAbaPanorama(std::move(panorama));
  FAbas->addTab(FPanorama, QStringLiteral("Panorama"));
  // Must run after FPanorama exists, because it connects to the panorama's signal and drives it
  // from the monitor timer.
  PrepararHistorico();
  // The tab widget is placed by hand at the window's fixed size, without a layout.
  FAbas->setGeometry(0, 0, kLargura, kAltura);
  setFixedSize(kLargura, kAltura);

  // The components are configured before the chain is built over them.
  PrepararComponentes();
  FCadeia = std::make_unique<TVerificacao>(
      FComponentes, FOpcoes.HostSonda.empty() ? TSondaInternet() : TSondaInternet(FOpcoes.HostSonda));
  // Row changes and the end reach the GUI thread queued: the worker never waits for painting.
  FCadeia->SetOnLinha([this](const TResultadoEtapa& l) {
    QMetaObject::invokeMethod(
        this, [this, l] { MostrarLinha(l); }, Qt::QueuedConnection);
  });
  // The chain reports its normal end here. When Executar raises, the worker queues AoFim itself.
  FCadeia->SetOnFim([this](const TRelatorioVerificacao& r) {
    QMetaObject::invokeMethod(
        this, [this, r] { AoFim(r); }, Qt::QueuedConnection);
  });

  // Timer1: the information box, once.
  QTimer::singleShot(kAtrasoInformacaoMs, this,
                     [this] { FApresentador->Avisar(this, TTipoAviso::taInformacao, TextoInformacao()); });
}

TJanelaPrincipal::~TJanelaPrincipal() {
  // Stops and joins a running worker before the chain and components it uses are destroyed.
  FFechando = true;
  EsperarTrabalho();
}

QWidget* TJanelaPrincipal::MontarPaginaStatus() {
  // The designed strips top to bottom (header 17, buttons 52, the two groups, footer 18); inside
  // each strip the controls sit at their designed positions.
  auto* pagina = new QWidget;
  pagina->setObjectName(QStringLiteral("PaginaStatus"));
  auto* faixas = new QVBoxLayout(pagina);
  faixas->setContentsMargins(0, 0, 0, 0);
  faixas->setSpacing(0);

  // Header strip with the holder of the chosen certificate.
  auto* cabecalho = new QFrame(pagina);
  cabecalho->setObjectName(QStringLiteral("Panel2"));
  cabecalho->setFixedHeight(17);
  auto* linhaCabecalho = new QHBoxLayout(cabecalho);
  linhaCabecalho->setContentsMargins(0, 0, 0, 0);
  // Placeholder until a certificate is chosen.
  FEmpresa = Rotulo(cabecalho, "empresa", QStringLiteral("...."));
  FEmpresa->setAlignment(Qt::AlignCenter);
  FEmpresa->setFont(Fonte("Times New Roman", 13));
  FEmpresa->setStyleSheet(QStringLiteral("color: #000080;"));
  linhaCabecalho->addWidget(FEmpresa);
  faixas->addWidget(cabecalho);

  // Button strip.
  auto* botoes = new QGroupBox(pagina);
  botoes->setObjectName(QStringLiteral("GroupBox3"));
  botoes->setFixedHeight(52);
  FSelecionaCertificado = new QPushButton(QStringLiteral("&Selecionar Certificado"), botoes);
  FSelecionaCertificado->setObjectName(QStringLiteral("SelecionaCertificado"));
  FIniciar = new QPushButton(QStringLiteral("&Iniciar Verificação"), botoes);
  FIniciar->setObjectName(QStringLiteral("STervo"));
  // Both buttons get their natural width at a fixed height of 24.
  for (QPushButton* b : {FSelecionaCertificado, FIniciar}) b->resize(b->sizeHint().width(), 24);
  FSelecionaCertificado->move(3, 16);
  // The start button sits at x 129, or 6 pixels past the first button when that is further right,
  // so a wider first button pushes it along instead of overlapping it.
  FIniciar->move(std::max(129, FSelecionaCertificado->geometry().right() + 6), 16);
  connect(FSelecionaCertificado, &QPushButton::clicked, this, &TJanelaPrincipal::SelecionarCertificado);
  connect(FIniciar, &QPushButton::clicked, this, &TJanelaPrincipal::IniciarVerificacao);
  faixas->addWidget(botoes);

  // Result rows on the left, the settings group beside them.
  auto* meio = new QHBoxLayout;
  meio->setContentsMargins(0, 0, 0, 0);
  meio->setSpacing(0);
  auto* status = new QGroupBox(QStringLiteral("Status dos Serviços"), pagina);
  status->setObjectName(QStringLiteral("PStatus"));
  status->setFixedWidth(377);
  MontarLinhas(status);
  meio->addWidget(status);
  // The settings group is aligned to the top, and the trailing stretch takes any spare width.
  meio->addWidget(MontarGrupoConfiguracao(pagina), 0, Qt::AlignTop);
  meio->addStretch(1);
  faixas->addLayout(meio, 1);

  // Footer.
  auto* rodape = new QFrame(pagina);
  rodape->setObjectName(QStringLiteral("Panel1"));
  rodape->setFixedHeight(18);
  rodape->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: white; }"));
  auto* linhaRodape = new QHBoxLayout(rodape);
  linhaRodape->setContentsMargins(0, 0, 4, 0);
  // A history that cannot be kept is told here, once; the checks go on.
  FAvisoHistorico = Rotulo(rodape, "AvisoHistorico", QString());
  FAvisoHistorico->setTextFormat(Qt::PlainText);
  FAvisoHistorico->setStyleSheet(QStringLiteral("color: #C00000;"));
  FAvisoHistorico->setVisible(false);
  linhaRodape->addWidget(FAvisoHistorico, 1);
  auto* oferecido = Rotulo(rodape, "Label3", QStringLiteral("Oferecido por Demarel Devodive "));
  oferecido->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  oferecido->setFont(Fonte("Times New Roman", 12, true));
  oferecido->setStyleSheet(QStringLiteral("color: #000080;"));
  linhaRodape->addWidget(oferecido);
  faixas->addWidget(rodape);
  return pagina;
}

void TJanelaPrincipal::MontarLinhas(QWidget* grupo) {
  // Compilation fails if kLinhas and FLinhas differ in length.
  static_assert(std::size(kLinhas) == std::tuple_size_v<decltype(FLinhas)>);
  for (std::size_t i = 0; i < FLinhas.size(); ++i) {
    const TLinhaDesenhada& d = kLinhas[i];
    TLinha& l = FLinhas[i];
    l.Icone = new QToolButton(grupo);
    l.Icone->setObjectName(QString::fromLatin1(d.Icone));
    l.Icone->setProperty("iconeLinha", true);
    l.Icone->setGeometry(7, d.YIcone, 17, 17);
    l.Icone->setIconSize(QSize(16, 16));
    l.Icone->setFocusPolicy(Qt::NoFocus);
    l.Icone->setAutoRaise(true);
    // Every row starts with the waiting icon. MostrarIcone also records the index that
    // IconeDaLinha reports.
    MostrarIcone(l, kIconeAguardando);
    l.Rotulo = Rotulo(grupo, d.Rotulo, QString::fromUtf8(d.Texto));
    l.Rotulo->setGeometry(30, d.YRotulo - 2, 340, 15);
    l.Rotulo->setFont(Fonte("Tahoma", 9));
    l.Marca =
        Rotulo(grupo, (std::string(d.Icone) + "Confianca").c_str(), QString::fromUtf8(kMarcaNaoVerificado));
    l.Marca->setGeometry(358, d.YRotulo - 2, 14, 15);
    l.Marca->setStyleSheet(QStringLiteral("color: #B06000;"));
    l.Marca->setVisible(false);
  }
}

QWidget* TJanelaPrincipal::MontarGrupoConfiguracao(QWidget* pagina) {
  auto* config = new QGroupBox(QStringLiteral("Config. UF | SSL/TLS Internet Explorer"), pagina);
  config->setObjectName(QStringLiteral("GroupBox1"));
  config->setFixedSize(264, 188);

  auto* uf = new QGroupBox(config);
  uf->setObjectName(QStringLiteral("GroupBox2"));
  uf->setGeometry(4, 16, 256, 74);
  Rotulo(uf, "Label6", QStringLiteral("Selecione UF da SEFAZ/EMISSOR"))->setGeometry(8, 8, 240, 15);
  FUFs = new QComboBox(uf);
  FUFs->setObjectName(QStringLiteral("cbUF"));
  FUFs->setEditable(false);
  for (const char* sigla : kUFs) FUFs->addItem(QString::fromLatin1(sigla));
  // FUF keeps its prompt text until a run starts with a certificate chosen.
  FUFs->setCurrentIndex(kIndiceUFInicial);
  FUFs->setFont(Fonte("MS Sans Serif", 13));
  FUFs->setGeometry(8, 25, 58, 21);
  QLabel* consultando = Rotulo(uf, "Label2", QStringLiteral("Consultando pela UF:"));
  FUF = Rotulo(uf, "UF", QStringLiteral("Selecione o estado..."));
  // The designed fonts are not on every machine; a wider fallback would cut "Selecione o estado...",
  // so both labels take the largest size at which the line fits the group.
  QFont fonte = consultando->font();
  // Starts at the label's current pixel size and shrinks one pixel at a time. It stops at the
  // first size where "label text, a space, UF text" fits in 240 pixels; if none fits, the loop
  // ends at 9 pixels.
  for (int px = QFontInfo(fonte).pixelSize(); px > 8; --px) {
    fonte.setPixelSize(px);
    const QFontMetrics m(fonte);
    if (m.horizontalAdvance(consultando->text() + QLatin1Char(' ') + FUF->text()) <= 240) break;
  }
  consultando->setFont(fonte);
  FUF->setFont(fonte);
  consultando->setGeometry(8, 52, consultando->sizeHint().width(), 15);
  // FUF starts 4 pixels after the first label and takes the width left up to x 248.
  FUF->setGeometry(consultando->geometry().right() + 4, 52, 248 - consultando->geometry().right() - 4, 15);

  auto* ssl = new QGroupBox(QStringLiteral("SSL Internet Explorer | NF 4.0"), config);
  ssl->setObjectName(QStringLiteral("GroupBox4"));
  // Placed at the bottom of the 188-pixel group: y = 188 − 93 − 3 = 92.
  ssl->setGeometry(4, 188 - 93 - 3, 256, 93);
  // Shown for information only: the protocol set the action writes (TLS 1.2 and 1.3).
  struct TCaixa {
    const char* Nome;
    const char* Texto;
    int X, Y;
    bool Marcada;
  };
  constexpr TCaixa kCaixas[] = {{"SSL30", "SSL 3.0", 4, 20, false},
                                {"SSL20", "SSL 2.0", 62, 20, false},
                                {"TLS10", "TLS 1.0", 120, 20, false},
                                {"TLS11", "TLS 1.1", 4, 40, false},
                                {"TLS12", "TLS 1.2", 62, 40, true}};
  for (const TCaixa& c : kCaixas) {
    auto* caixa = new QCheckBox(QString::fromLatin1(c.Texto), ssl);
    caixa->setObjectName(QString::fromLatin1(c.Nome));
    caixa->setChecked(c.Marcada);
    caixa->setEnabled(false);
    caixa->setFont(Fonte("Tahoma", 10));  // three to a line beside the button, as designed
    caixa->setGeometry(c.X, c.Y, 58, 17);
  }
  FIExplorer = new QPushButton(QStringLiteral("Ajustar\nSSL/TLS\nIExplorer"), ssl);
  FIExplorer->setObjectName(QStringLiteral("btnIExplorer"));
  FIExplorer->setGeometry(184, 16, 65, 43);
  FIExplorer->setStyleSheet(QStringLiteral("QPushButton#btnIExplorer { padding: 0px; }"));
  connect(FIExplorer, &QPushButton::clicked, this, &TJanelaPrincipal::AjustarNavegador);
  FStatusIE = Rotulo(ssl, "statusIE", QString());
  FStatusIE->setGeometry(2, 60, 252, 30);
  FStatusIE->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  FStatusIE->setVisible(false);
  return config;
}

void TJanelaPrincipal::PrepararComponentes() {
  // Applies the options to every component. Each component backed by TDFeCapicom sends its
  // password request through the shared FPedidoSenha, so one answer serves the whole run; other
  // backends are left as they are.
  FComponentes.ParaCada([this](TZeltDFe& z) {
    TConfiguracoes& cfg = z.Configuracoes();
    if (FOpcoes.TempoLimiteMs > 0)
      cfg.WebServices().SetTimeOut(static_cast<std::int32_t>(FOpcoes.TempoLimiteMs));
    if (!FOpcoes.IniServicos.empty()) {
      cfg.Arquivos().SetIniServicos(FOpcoes.IniServicos);
      cfg.WebServices().LerParams();
    }
    if (auto* capicom = dynamic_cast<TDFeCapicom*>(&z.SSL().SSLClass())) {
      capicom->OnPedirSenha = [this](const TItemArmazem& c) { return FPedidoSenha.Obter(c); };
    }
  });
  // Only ZeltNFe1 gets the picker; SelecionarCertificado reaches it through that component's SSL.
  if (auto* capicom = dynamic_cast<TDFeCapicom*>(&FComponentes.ZeltNFe1().SSL().SSLClass())) {
    capicom->OnSelecionarCertificado = [this](TArmazemCertificados& a) {
      return FApresentador->EscolherCertificado(this, a);
    };
  }
}

void TJanelaPrincipal::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Runs once. Later show events leave the position, focus and paths alone.
  if (FMostrada) return;
  FMostrada = true;
  // FormShow: size, centre, focus, and every component's paths into Logs and Schemas.
  setFixedSize(kLargura, kAltura);
  // Centres the window on its screen's available area. Without a screen, the position is left as
  // it is.
  if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
  FSelecionaCertificado->setFocus(Qt::OtherFocusReason);
  FComponentes.DefinirPastas(FPastaLogs, FPastaSchemas);
}

void TJanelaPrincipal::closeEvent(QCloseEvent* e) {
  // Joins any worker before the close goes on, so no run outlives the window. FFechando keeps a
  // late AoFim from showing a box.
  FFechando = true;
  EsperarTrabalho();
  QWidget::closeEvent(e);
}

void TJanelaPrincipal::SelecionarCertificado() {
  // Ignored during a run, because the components are in use by the worker.
  if (EmExecucao()) return;
  try {
    TDFeSSL& ssl = FComponentes.ZeltNFe1().SSL();
    const std::string serie = ssl.SelecionarCertificado();
    if (serie.empty()) return;  // cancelled: the earlier choice stays
    // Read only after a choice succeeds. If anything here raises, FNumeroSerie and the header keep
    // the earlier choice.
    const std::string nome = ssl.CertRazaoSocial();
    const std::string cnpj = ssl.CertCNPJ();
    FNumeroSerie = serie;
    FEmpresa->setText(TextoSeguro(nome, 200) + QStringLiteral(" | ") + QStringLiteral("CNPJ: ") +
                      TextoSeguro(cnpj, 40));
  } catch (const std::exception& ex) {
    FApresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(ex.what()));
  }
}

void TJanelaPrincipal::IniciarVerificacao() {
  if (EmExecucao()) return;
  TCertificadoEscolhido certificado;
  certificado.NumeroSerie = FNumeroSerie;
  TOpcoesVerificacao opcoes;
  opcoes.UF = FUFs->currentText().toStdString();
  opcoes.Concorrente = true;
  // A fresh stop source for each run, so a stop requested on the previous run cannot cancel this
  // one.
  FParada = std::stop_source();
  opcoes.Parada = FParada.get_token();
  // The UF label changes only when a certificate is chosen; otherwise it keeps its earlier text.
  if (!certificado.Vazio()) FUF->setText(FUFs->currentText());

  DefinirOcupado(true);
  // Clears the previous run's answer, so the person is asked again.
  FPedidoSenha.NovaExecucao();
  // Set before the thread starts. AoFim or EsperarTrabalho clears it.
  FFimPendente = true;
  // The lambda captures copies of the certificate and options. FCadeia runs entirely on the new
  // thread and reports through the queued callbacks.
  FTrabalho.reset(QThread::create([this, certificado = std::move(certificado), opcoes] {
    try {
      FCadeia->Executar(certificado, opcoes);
    } catch (const std::exception& e) {
      // The chain reports what its checks raise; anything else still ends the run with its message.
      TRelatorioVerificacao r;
      r.Mensagem = e.what();
      r.EtapaComErro = TEtapaVerificacao::evInternet;
      // Queued here so that a run whose chain raised still ends through AoFim with the exception's
      // message.
      QMetaObject::invokeMethod(
          this, [this, r] { AoFim(r); }, Qt::QueuedConnection);
    }
  }));
  FTrabalho->setObjectName(QStringLiteral("quorel-verificacao"));
  // Queued, so AoTerminarTrabalho runs on the GUI thread, where it joins and deletes the thread.
  connect(FTrabalho.get(), &QThread::finished, this, &TJanelaPrincipal::AoTerminarTrabalho,
          Qt::QueuedConnection);
  FTrabalho->start();
}

void TJanelaPrincipal::AjustarNavegador() {
  if (EmExecucao()) return;
  try {
    // Runs on the GUI thread. If it raises, the earlier success text is hidden and the error is
    // shown.
    quorel::AjustarNavegador();
  } catch (const std::exception& e) {
    FStatusIE->setVisible(false);
    FApresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(e.what()));
    return;
  }
  FStatusIE->setText(TextoSeguro(kTextoAjusteNavegador));
  FStatusIE->setVisible(true);
}

int TJanelaPrincipal::IconeDaLinha(TEtapaVerificacao e) const {
  // Stages outside FLinhas report the waiting icon.
  return Indice(e) < FLinhas.size() ? FLinhas[Indice(e)].IndiceIcone : kIconeAguardando;
}

void TJanelaPrincipal::MostrarIcone(TLinha& linha, int indice) {
  linha.IndiceIcone = indice;
  linha.Icone->setIcon(IconeDaLista(indice));
}

void TJanelaPrincipal::MostrarLinha(const TResultadoEtapa& l) {
  // Stages without a row on this page are ignored.
  if (Indice(l.Etapa) >= FLinhas.size()) return;
  TLinha& linha = FLinhas[Indice(l.Etapa)];
  MostrarIcone(linha, IconeDoDesfecho(l.Desfecho));
  linha.Rotulo->setText(TextoSeguro(l.Texto, 300));
  // The colour changes only when the outcome has one. An invalid toolkit colour falls back to the
  // application's default text colour for labels.
  if (const auto cor = CorDoDesfecho(l.Desfecho)) {
    QPalette p = linha.Rotulo->palette();
    const QColor c = CorDoToolkit(*cor);
    p.setColor(QPalette::WindowText,
               c.isValid() ? c : QApplication::palette(linha.Rotulo).color(QPalette::WindowText));
    linha.Rotulo->setPalette(p);
  }
  const QString dica = DicaDaLinha(l);
  linha.Rotulo->setToolTip(dica);
  linha.Icone->setToolTip(dica);
  // Beside the row, never in it: its text, colour and icon stay as designed.
  const bool marca =
      NaoVerificado(l.Servidor) || (l.Etapa == TEtapaVerificacao::evCertificado && l.ForaDaICPBrasil);
  linha.Marca->setVisible(marca);
  linha.Marca->setToolTip(marca ? dica : QString());
}

void TJanelaPrincipal::AoFim(const TRelatorioVerificacao& r) {
  // Kept before the closing box, which waits for the user.
  RegistrarHistorico(historico::RegistrosDaVerificacao(r, TdoxTipoAmbiente::taProducao, FNumeroSerie,
                                                       historico::AgoraUtcMs(),
                                                       historico::TOrigemVerificacao::ovJanela));
  // No box appears while closing or after a cancelled run. Otherwise the box type follows the
  // report: no certificate gives a warning, a completed run gives information, and anything else
  // gives an error.
  if (!FFechando && !r.Cancelada) {
    if (r.SemCertificado) {
      FApresentador->Avisar(this, TTipoAviso::taAtencao, TextoSeguro(r.Mensagem));
    } else if (r.Concluida) {
      FApresentador->Avisar(this, TTipoAviso::taInformacao, TextoSeguro(r.Mensagem));
    } else {
      FApresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(r.Mensagem));
    }
  }
  // Together with TalvezTerminar, this lets the report and the thread's end arrive in either
  // order.
  FFimPendente = false;
  TalvezTerminar();
}

void TJanelaPrincipal::AoTerminarTrabalho() {
  // A finished signal that arrives after EsperarTrabalho has already reset the thread finds
  // nothing to do.
  if (!FTrabalho) return;
  // finished is emitted just before the thread stops running, so wait is needed before deletion.
  FTrabalho->wait();
  FTrabalho.reset();
  FPedidoSenha.NovaExecucao();  // the answer does not outlive the run
  // The buttons come back only after the thread has been joined.
  DefinirOcupado(false);
  TalvezTerminar();
}

void TJanelaPrincipal::TalvezTerminar() {
  if (!FFimPendente && !FTrabalho) emit VerificacaoTerminada();
}

void TJanelaPrincipal::DefinirOcupado(bool ocupado) {
  for (QPushButton* b : {FSelecionaCertificado, FIniciar, FIExplorer}) b->setEnabled(!ocupado);
}

void TJanelaPrincipal::EsperarTrabalho() {
  if (!FTrabalho) return;
  FParada.request_stop();    // the probe and the calls under way end now, not at their time-out
  FPedidoSenha.Abandonar();  // a worker waiting for a password gives up now
  FTrabalho->wait();
  FTrabalho.reset();
  FPedidoSenha.NovaExecucao();
  // EsperarTrabalho emits nothing itself.
  FFimPendente = false;
}

std::optional<TTextoSecreto> TJanelaPrincipal::PerguntarSenha(const TItemArmazem& c) {
  // A3 certificates ask for the token's PIN and all others for the A1 password; only the wording
  // differs.
  const bool token = c.Tipo == TSSLTipoCertificado::tpcA3;
  const QString titular = TextoSeguro(c.RazaoSocial.empty() ? c.SubjectName : c.RazaoSocial, 200);
  std::optional<QString> resposta = FApresentador->PedirSenha(
      this, token ? QStringLiteral("PIN do certificado A3") : QStringLiteral("Senha do certificado A1"),
      (token ? QStringLiteral("PIN do token do certificado de ")
             : QStringLiteral("Senha do certificado de ")) +
          titular + QLatin1Char(':'));
  if (!resposta) return std::nullopt;
  return SegredoDaResposta(*resposta);
}

void TJanelaPrincipal::PrepararHistorico() {
  // With SemHistorico, or when the default path raises, FArquivoHistorico stays empty, and the
  // writer and History tab are still created with it.
  if (!FOpcoes.SemHistorico) {
    try {
      FArquivoHistorico =
          FOpcoes.ArquivoHistorico.empty() ? historico::ArquivoHistoricoPadrao() : FOpcoes.ArquivoHistorico;
    } catch (const std::exception& e) {
      // The footer label already exists at this point, because the Status page is built before
      // this runs.
      AvisarHistorico(std::string("Histórico: ") + e.what());
    }
  }
  FGravador = std::make_unique<historico::TGravadorHistorico>(
      FArquivoHistorico, [this](const std::string& m) { AvisarHistorico(m); });
  FHistorico = new TAbaHistorico({FArquivoHistorico, {}});
  FAbas->addTab(FHistorico, QStringLiteral("Histórico"));
  // Each finished panorama round is recorded with the panorama's own environment.
  connect(FPanorama, &TAbaPanorama::RodadaTerminada, this, [this] {
    if (const TResultadoPanorama* r = FPanorama->UltimoResultado())
      RegistrarHistorico(historico::RegistrosDoPanorama(*r, FPanorama->AmbienteDoPanorama(),
                                                        historico::AgoraUtcMs(),
                                                        historico::TOrigemVerificacao::ovJanela));
  });
  FMonitor = new QTimer(this);
  FMonitor->setInterval(kIntervaloMonitorMs);
  // A tick while a round is running is skipped, not queued.
  connect(FMonitor, &QTimer::timeout, this, [this] {
    if (!FPanorama->EmExecucao()) FPanorama->Atualizar();
  });
  connect(FHistorico, &TAbaHistorico::MonitorarAlterado, this, &TJanelaPrincipal::Monitorar);
}

void TJanelaPrincipal::AvisarHistorico(const std::string& m) {
  const QString texto = TextoSeguro(m, 300);
  if (FAvisoHistorico) {
    FAvisoHistorico->setText(texto);
    FAvisoHistorico->setToolTip(texto);
    FAvisoHistorico->setVisible(true);
  }
  if (FHistorico) FHistorico->MostrarAviso(texto);
}

void TJanelaPrincipal::RegistrarHistorico(const std::vector<historico::TRegistroHistorico>& registros) {
  // The History tab is refreshed only when the writer reports that the rows were kept.
  if (FGravador->Registrar(registros)) FHistorico->Atualizar();
  // Alerts are computed only while monitoring. FAlertas compares these rows with the last ones it
  // saw.
  if (!FHistorico->Monitorando()) return;
  for (const historico::TMudanca& m : FAlertas.Comparar(registros)) {
    const QString titulo =
        QStringLiteral("SEFAZ %1 %2").arg(DeTexto(NomeFamilia(m.Familia)), QString::fromStdString(m.UF));
    QString texto =
        m.EmOperacao ? QStringLiteral("Em operação novamente.") : QStringLiteral("Fora de operação");
    // A service back in operation gets a short text. One out of operation gets cStat and the
    // reason when known, for example "Fora de operação: cStat 108."
    if (!m.EmOperacao) {
      if (m.cStat) texto += QStringLiteral(": cStat %1").arg(*m.cStat);
      if (!m.xMotivo.empty()) texto += QStringLiteral(" — ") + TextoSeguro(m.xMotivo, 200);
      texto += QLatin1Char('.');
    }
    emit Alerta(titulo, texto);
    // The Alerta signal is always emitted; the tray balloon is shown only when the tray icon is
    // visible.
    if (FBandeja && FBandeja->isVisible())
      FBandeja->showMessage(titulo, texto,
                            m.EmOperacao ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning);
  }
}

void TJanelaPrincipal::Monitorar(bool ligado) {
  if (!ligado) {
    FMonitor->stop();
    if (FBandeja) FBandeja->hide();
    return;
  }
  FAlertas = historico::TAlertas();  // the first round after switching on is the baseline
  if (!FBandeja) {
    // Created once, on the first switch-on, with the window icon or, when there is none, the
    // success icon.
    FBandeja = new QSystemTrayIcon(windowIcon().isNull() ? IconeDaLista(kIconeSucesso) : windowIcon(), this);
    FBandeja->setToolTip(QStringLiteral("Quorel: monitorando os serviços da SEFAZ"));
  }
  // Without a system tray, the icon stays hidden and the visibility check skips balloons, but
  // monitoring still runs.
  if (QSystemTrayIcon::isSystemTrayAvailable()) FBandeja->show();
  FMonitor->start();
  // Runs a round at once instead of waiting for the first tick.
  if (!FPanorama->EmExecucao()) FPanorama->Atualizar();
}

}  // namespace quorel::app
