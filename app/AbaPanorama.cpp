#include "app/AbaPanorama.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "app/Aparencia.h"
#include "app/Apresentador.h"
#include "app/InteracaoJanela.h"
#include "security/TArmazemCertificados.h"
#include "security/TConfiguracoesInternet.h"
#include "security/TDFeCapicom.h"
#include "verificacao/ResumoConfianca.h"
#include "verificacao/TVerificacao.h"

namespace quorel::app {

namespace {

constexpr int kAlturaLinha = 24;
constexpr int kLarguraColunaUF = 22;
const QString kChaveFamilias = QStringLiteral("panorama/familias");

QLabel* Rotulo(const QString& texto, QWidget* pai) {
  auto* l = new QLabel(texto, pai);
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

TAbaPanorama::TAbaPanorama(TContexto Contexto, QWidget* Pai) : QWidget(Pai), FContexto(std::move(Contexto)) {
  setObjectName(QStringLiteral("PaginaPanorama"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(3);

  auto* topo = new QHBoxLayout;
  QLabel* ambiente = Rotulo(QStringLiteral("A&mbiente:"), this);
  topo->addWidget(ambiente);
  FAmbiente = new QComboBox(this);
  FAmbiente->setObjectName(QStringLiteral("cbAmbiente"));
  FAmbiente->addItems({QStringLiteral("Produção"), QStringLiteral("Homologação")});
  ambiente->setBuddy(FAmbiente);
  topo->addWidget(FAmbiente);
  FAtualizar = new QPushButton(QStringLiteral("&Atualizar"), this);
  FAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
  topo->addWidget(FAtualizar);
  FVerificarServidor = new QCheckBox(QStringLiteral("&Exigir identidade comprovada dos servidores"), this);
  FVerificarServidor->setObjectName(QStringLiteral("chkVerificarServidor"));
  FVerificarServidor->setToolTip(ComoDica(QStringLiteral(
      "Servidor da SEFAZ que não comprovar sua identidade (cadeia ICP-Brasil ou do sistema, nome, validade, "
      "chave forte) conta como falha. Vale para a aba Status e para o Panorama (VerificarServidor em "
      "internet-settings.ini).")));
  try {
    TConfiguracoesInternet c;
    c.Ler();
    FVerificarServidor->setChecked(c.VerificarServidor());
  } catch (const std::exception&) {
    // An unreadable settings file fails the posts with its own message; the box starts off.
  }
  topo->addWidget(FVerificarServidor);
  topo->addStretch(1);
  layout->addLayout(topo);

  // How to look at it: by UF or by authoriser, which families; and what the pictures mean.
  auto* visao = new QHBoxLayout;
  visao->addWidget(Rotulo(QStringLiteral("Ver:"), this));
  FPorUF = new QRadioButton(QStringLiteral("por &UF"), this);
  FPorUF->setObjectName(QStringLiteral("rbPorUF"));
  FPorUF->setChecked(true);
  FPorAutorizadora = new QRadioButton(QStringLiteral("por au&torizadora"), this);
  FPorAutorizadora->setObjectName(QStringLiteral("rbPorAutorizadora"));
  visao->addWidget(FPorUF);
  visao->addWidget(FPorAutorizadora);
  FFamilias = new QToolButton(this);
  FFamilias->setObjectName(QStringLiteral("btnFamilias"));
  FFamilias->setText(QStringLiteral("&Famílias"));
  FFamilias->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(FFamilias);
  for (const TFamilia& f : Familias()) {
    QAction* a = menu->addAction(DeTexto(f.Rotulo));
    a->setCheckable(true);
    a->setData(static_cast<int>(Indice(f.Valor)));
    connect(a, &QAction::toggled, this, [this, menu] {
      TConjuntoFamilias escolha = TConjuntoFamilias::Nenhuma();
      for (QAction* acao : menu->actions())
        if (acao->isChecked()) escolha.Incluir(static_cast<TFamiliaStatus>(acao->data().toInt()));
      if (!escolha.Vazio()) EscolherFamilias(escolha);
    });
  }
  FFamilias->setMenu(menu);
  visao->addWidget(FFamilias);
  visao->addStretch(1);
  visao->addWidget(MontarLegenda());
  layout->addLayout(visao);

  FModelo = new TModeloPanorama(this);
  FVista = new QTableView(this);
  FVista->setObjectName(QStringLiteral("tabPanorama"));
  FVista->setModel(FModelo);
  FVista->setAccessibleName(QStringLiteral("Panorama dos serviços"));
  FVista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The grid is read by keyboard: a current cell moved by the arrows, its details below.
  FVista->setSelectionMode(QAbstractItemView::SingleSelection);
  FVista->setSelectionBehavior(QAbstractItemView::SelectItems);
  FVista->setFocusPolicy(Qt::StrongFocus);
  FVista->setTabKeyNavigation(false);
  FVista->setIconSize(QSize(16, 16));
  FVista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FVista->verticalHeader()->setDefaultSectionSize(kAlturaLinha);
  FVista->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QFont cabecalhos = FVista->font();
  cabecalhos.setPixelSize(11);
  FVista->horizontalHeader()->setFont(cabecalhos);
  FVista->verticalHeader()->setFont(cabecalhos);
  FVista->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0px 2px; }"));
  layout->addWidget(FVista);

  FResumo = Rotulo(QStringLiteral("Escolha o certificado na aba Status e clique em Atualizar."), this);
  FResumo->setObjectName(QStringLiteral("lblPanorama"));
  FResumo->setWordWrap(true);
  layout->addWidget(FResumo);
  FDetalhes = Rotulo(QString(), this);
  FDetalhes->setObjectName(QStringLiteral("DetalhesPanorama"));
  FDetalhes->setAccessibleName(QStringLiteral("Detalhes da célula"));
  FDetalhes->setWordWrap(true);
  FDetalhes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FDetalhes->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  FDetalhes->setFocusPolicy(Qt::StrongFocus);
  FDetalhes->setStyleSheet(QStringLiteral("QLabel#DetalhesPanorama { color: #303030; }"));
  layout->addWidget(FDetalhes, 1);

  // The reading order: environment, Atualizar, strict mode, the view, the families, the grid, details.
  setTabOrder(FAmbiente, FAtualizar);
  setTabOrder(FAtualizar, FVerificarServidor);
  setTabOrder(FVerificarServidor, FPorUF);
  setTabOrder(FPorUF, FPorAutorizadora);
  setTabOrder(FPorAutorizadora, FFamilias);
  setTabOrder(FFamilias, FVista);
  setTabOrder(FVista, FDetalhes);

  connect(FAtualizar, &QPushButton::clicked, this, &TAbaPanorama::Atualizar);
  connect(FVerificarServidor, &QCheckBox::toggled, this, &TAbaPanorama::GravarVerificarServidor);
  connect(FPorAutorizadora, &QRadioButton::toggled, this,
          [this](bool v) { Agrupar(v ? TAgrupamento::agAutorizadora : TAgrupamento::agUF); });
  connect(FVista->selectionModel(), &QItemSelectionModel::currentChanged, this, &TAbaPanorama::MostrarDetalhes);
  connect(FModelo, &QAbstractItemModel::dataChanged, this, &TAbaPanorama::MostrarDetalhes);
  connect(FModelo, &QAbstractItemModel::modelReset, this, &TAbaPanorama::MostrarDetalhes);
  connect(FVista, &QTableView::activated, this, [this](const QModelIndex& i) {
    FContexto.Apresentador->Avisar(this, TTipoAviso::taInformacao, FModelo->Detalhes(i));
  });

  // The person's choice of families, as left last time; the default ones at first.
  TConjuntoFamilias escolha = TConjuntoFamilias::Nenhuma();
  for (const QString& nome : QSettings().value(kChaveFamilias).toStringList())
    if (const auto f = FamiliaDoNome(nome.toStdString())) escolha.Incluir(*f);
  EscolherFamilias(escolha.Vazio() ? TConjuntoFamilias{} : escolha);
}

TAbaPanorama::~TAbaPanorama() {
  FTarefa.Parar();  // the calls under way end now, not at their time-out
}

QWidget* TAbaPanorama::MontarLegenda() {
  auto* legenda = new QWidget(this);
  legenda->setObjectName(QStringLiteral("LegendaPanorama"));
  auto* linha = new QHBoxLayout(legenda);
  linha->setContentsMargins(0, 0, 0, 0);
  linha->setSpacing(3);
  const std::pair<int, const char*> kItens[] = {{kIconeSucesso, "em operação"},
                                                {kIconeAtencao, "108 ou dado antigo"},
                                                {kIconeFalha, "falha"},
                                                {kIconeNaoConsultado, "não consultado"}};
  for (const auto& [icone, texto] : kItens) {
    auto* figura = Rotulo(QString(), legenda);
    figura->setPixmap(IconeDaLista(icone).pixmap(QSize(16, 16), devicePixelRatioF()));
    figura->setAccessibleName(NomeDoIcone(icone));
    linha->addWidget(figura);
    auto* nome = Rotulo(QString::fromUtf8(texto), legenda);
    nome->setStyleSheet(QStringLiteral("color: #505050;"));
    linha->addWidget(nome);
  }
  return legenda;
}

TConjuntoFamilias TAbaPanorama::FamiliasEscolhidas() const {
  TConjuntoFamilias c = TConjuntoFamilias::Nenhuma();
  for (TFamiliaStatus f : FModelo->Familias()) c.Incluir(f);
  return c;
}

void TAbaPanorama::EscolherFamilias(TConjuntoFamilias Familias) {
  FModelo->DefinirFamilias(Familias);
  QStringList nomes;
  for (TFamiliaStatus f : FModelo->Familias()) nomes << DeTexto(NomeFamilia(f));
  QSettings().setValue(kChaveFamilias, nomes);
  for (QAction* a : FFamilias->menu()->actions()) {
    const QSignalBlocker bloqueio(a);
    a->setChecked(Familias.Contem(static_cast<TFamiliaStatus>(a->data().toInt())));
  }
  AjustarVista();
}

void TAbaPanorama::Agrupar(TAgrupamento a) {
  FModelo->DefinirAgrupamento(a);
  {
    const QSignalBlocker bloqueio(FPorAutorizadora);
    FPorAutorizadora->setChecked(a == TAgrupamento::agAutorizadora);
    FPorUF->setChecked(a == TAgrupamento::agUF);
  }
  AjustarVista();
}

void TAbaPanorama::AjustarVista() {
  QHeaderView* colunas = FVista->horizontalHeader();
  if (FModelo->Agrupamento() == TAgrupamento::agUF) {
    // 27 columns of 22 px at least and the family names fit the designed width; wider, they share it.
    colunas->setMinimumSectionSize(kLarguraColunaUF);
    colunas->setDefaultSectionSize(kLarguraColunaUF);
    colunas->setSectionResizeMode(QHeaderView::Stretch);
    FVista->verticalHeader()->setMinimumWidth(0);
    FVista->setFixedHeight(colunas->sizeHint().height() + FModelo->rowCount() * kAlturaLinha +
                           2 * FVista->frameWidth());
  } else {
    colunas->setSectionResizeMode(QHeaderView::Stretch);
    FVista->setMinimumHeight(colunas->sizeHint().height() + 4 * kAlturaLinha + 2 * FVista->frameWidth());
    FVista->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  MostrarDetalhes();
}

void TAbaPanorama::MostrarDetalhes() {
  const QModelIndex i = FVista->currentIndex();
  const QString texto = i.isValid() ? FModelo->Detalhes(i) : QString();
  FDetalhes->setText(texto);
  FDetalhes->setAccessibleDescription(texto);
}

bool TAbaPanorama::Preparar() {
  const std::string serie = FContexto.NumeroSerie ? FContexto.NumeroSerie() : std::string();
  if (serie.empty()) {
    FContexto.Apresentador->Avisar(this, TTipoAviso::taAtencao, TextoSeguro(kMsgSemCertificado));
    return false;
  }
  const TdoxTipoAmbiente ambiente =
      FAmbiente->currentIndex() == 1 ? TdoxTipoAmbiente::taHomologacao : TdoxTipoAmbiente::taProducao;
  const TConjuntoFamilias familias = FamiliasEscolhidas();
  // One engine per certificate, environment and families: it keeps the rate rules between rounds.
  if (FPanorama && serie == FSerieDoPanorama && ambiente == FAmbienteDoPanorama &&
      familias == FFamiliasDoPanorama)
    return true;

  TOpcoesPanorama o;
  o.Ajustes = FContexto.Ajustes.Copia();
  o.Ajustes.Certificado = {.NumeroSerie = serie};
  o.Ajustes.Ambiente = ambiente;
  o.Familias = familias;
  o.Sonda = FContexto.Sonda;
  try {
    // The engine's components take the secret up front; it is asked here, once per engine.
    const std::unique_ptr<TCertificadoCarregado> cert = TArmazemCertificados().Localizar(serie);
    if (cert && ChavePedeSenha(*cert)) {
      std::optional<TTextoSecreto> senha = FContexto.Interacao->Perguntar(ItemDoCertificado(*cert, {}));
      if (!senha) {
        FContexto.Apresentador->Avisar(this, TTipoAviso::taErro, QString::fromUtf8(kMsgSenhaNaoInformada));
        return false;
      }
      o.Ajustes.Certificado.Senha = std::move(*senha);
    }
  } catch (const std::exception& e) {
    FContexto.Apresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(e.what()));
    return false;
  }
  FPanorama = std::make_unique<TPanorama>(std::move(o));
  FSerieDoPanorama = serie;
  FAmbienteDoPanorama = ambiente;
  FFamiliasDoPanorama = familias;
  FTemAutorizadoras = false;
  FUltimo.reset();
  FModelo->Limpar();
  FPanorama->SetOnEndpoint([this](std::size_t i, const TEndpoint& e) {
    QMetaObject::invokeMethod(
        FModelo, [this, i, e] { FModelo->MostrarEndpoint(i, e); }, Qt::QueuedConnection);
  });
  return true;
}

void TAbaPanorama::Atualizar() {
  if (EmExecucao()) {
    // Asked again during a round: that round ends now and a fresh one follows.
    FRepetir = true;
    FTarefa.PedirParada();
    return;
  }
  if (!Preparar()) return;
  FAmbiente->setEnabled(false);
  FResumo->setText(QStringLiteral("Consultando as 27 UFs..."));
  FTarefa.Iniciar(
      this,
      [panorama = FPanorama.get(), lerAutorizadoras = !FTemAutorizadoras, ini = FContexto.Ajustes.IniServicos,
       familias = FFamiliasDoPanorama, ambiente = FAmbienteDoPanorama](std::stop_token parada) {
        TRodada r;
        try {
          if (lerAutorizadoras) r.Autorizadoras = AutorizadorasDaTabela(ini, familias, ambiente);
          const TResultadoPanorama& resultado = panorama->Rodar(parada);
          if (!resultado.Cancelada) r.Resultado = resultado;  // a stopped round shows nothing of its own
        } catch (const std::exception& e) {
          r.Erro = e.what();
        }
        return r;
      },
      [this](TRodada r) { AoTerminar(std::move(r)); });
}

void TAbaPanorama::GravarVerificarServidor(bool v) {
  try {
    TConfiguracoesInternet c;
    c.Ler();
    c.SetVerificarServidor(v);
    c.Gravar();
  } catch (const std::exception& e) {
    const QSignalBlocker bloqueio(FVerificarServidor);
    FVerificarServidor->setChecked(!v);
    FContexto.Apresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(e.what()));
  }
}

const TResultadoPanorama* TAbaPanorama::UltimoResultado() const {
  if (EmExecucao() || !FUltimo) return nullptr;
  return &*FUltimo;
}

void TAbaPanorama::AoTerminar(TRodada r) {
  FAmbiente->setEnabled(true);
  if (r.Autorizadoras) {
    FModelo->DefinirAutorizadoras(std::move(*r.Autorizadoras));
    FTemAutorizadoras = true;
    AjustarVista();
  }
  if (std::exchange(FRepetir, false)) {
    Atualizar();
    return;
  }
  if (r.Erro) {
    FUltimo.reset();
    FResumo->setText(QStringLiteral("A consulta não foi feita."));
    FContexto.Apresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(*r.Erro));
  } else if (r.Resultado) {
    FUltimo = std::move(r.Resultado);
    MostrarResultado(*FUltimo);
  }
  emit RodadaTerminada();
}

void TAbaPanorama::MostrarResultado(const TResultadoPanorama& r) {
  FModelo->MostrarResultado(r);
  std::size_t emOperacao = 0, total = 0;
  for (const auto& linha : r.Celulas) {
    for (const TCelula& c : linha) {
      if (c.Estado == TEstadoCelula::ecNaoSelecionada) continue;
      ++total;
      emOperacao += c.Estado == TEstadoCelula::ecEmOperacao;
    }
  }
  // Endpoints the rate rules held back this round, and until when.
  std::size_t consultados = 0, retidos = 0;
  std::optional<TLimiteChamadas::TRelogio::time_point> ate;
  for (const TEndpoint& e : r.Endpoints) {
    consultados += e.RodadaConsultada == r.Rodada;
    if (e.Espera.Motivo == TLimiteChamadas::TMotivo::mcNenhum) continue;
    ++retidos;
    ate = ate ? std::max(*ate, e.Espera.Ate) : e.Espera.Ate;
  }
  const QString horaLiberada =
      ate ? QDateTime::currentDateTime()
                .addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(
                              *ate - TLimiteChamadas::TRelogio::now())
                              .count())
                .toString(QStringLiteral("HH:mm"))
          : QString();
  const QString certificado =
      r.Validade.Vencido ? QStringLiteral("vencido em ") + QString::fromStdString(r.Validade.TextoVencimento)
      : r.Validade.AindaNaoValido
          ? QStringLiteral("ainda não válido (") + QString::fromStdString(r.Validade.TextoInicio()) + ')'
          : QStringLiteral("válido até ") + QString::fromStdString(r.Validade.TextoVencimento);
  QString primeira;
  if (consultados == 0 && retidos > 0) {
    // Nothing could be asked again: the cells keep the last answers, and say how old they are.
    primeira = QStringLiteral("Nenhum serviço consultado de novo (limite de 3 min até %1): as respostas são as "
                              "da rodada anterior.")
                   .arg(horaLiberada);
  } else {
    primeira = QStringLiteral("Rodada %1 às %2 (%3 ms): %4 de %5 em operação · internet %6 · certificado %7")
                   .arg(r.Rodada)
                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")))
                   .arg(r.DuracaoMs)
                   .arg(emOperacao)
                   .arg(total)
                   .arg(r.InternetOnline ? QStringLiteral("online") : QStringLiteral("offline"))
                   .arg(certificado);
    if (retidos > 0)
      primeira += QStringLiteral(" · %1 endereços não consultados de novo (limite de 3 min até %2)")
                      .arg(retidos)
                      .arg(horaLiberada);
  }
  // Servers' texts reach these lines (reasons): shown as plain text, bounded.
  const std::string recusado = LinhaCertificadoRecusadoSo(r);
  const std::string servidores = LinhaServidoresNaoVerificados(r);
  FResumo->setText(JuntarLinhas({primeira, TextoSeguro(recusado, 600),
                                 servidores.empty() ? QString()
                                                    : QString::fromUtf8(kMarcaNaoVerificado) +
                                                          QLatin1Char(' ') + TextoSeguro(servidores, 600)}));
}

}  // namespace quorel::app
