#include "app/AbaPanorama.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <utility>

#include "app/Aparencia.h"
#include "app/Apresentador.h"
#include "security/TArmazemCertificados.h"
#include "security/TConfiguracoesInternet.h"
#include "security/TDFeCapicom.h"
#include "verificacao/ResumoConfianca.h"
#include "verificacao/TVerificacao.h"
#include "xml/Fuso.h"

namespace quorel::app {

namespace {

using TRelogio = TLimiteChamadas::TRelogio;

QString Idade(const QDateTime& quando) {
  const qint64 s = quando.secsTo(QDateTime::currentDateTime());
  const QString hora = quando.toString(QStringLiteral("HH:mm:ss"));
  if (s < 60) return QStringLiteral("Respondido há %1 s (%2)").arg(s).arg(hora);
  return QStringLiteral("Respondido há %1 min (%2)").arg(s / 60).arg(hora);
}

QString Espera(const TLimiteChamadas::TEspera& e) {
  if (e.Motivo == TLimiteChamadas::TMotivo::mcNenhum) return {};
  const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(e.Ate - TRelogio::now());
  const QString hora =
      QDateTime::currentDateTime().addMSecs(falta.count()).toString(QStringLiteral("HH:mm:ss"));
  return QStringLiteral("Próxima consulta permitida às ") + hora +
         (e.Motivo == TLimiteChamadas::TMotivo::mcConsumoIndevido
              ? QStringLiteral(" (cStat 656: consumo indevido)")
              : QStringLiteral(" (intervalo mínimo de 3 min)"));
}

}  // namespace

TAbaPanorama::TAbaPanorama(TContexto Contexto, QWidget* Pai) : QWidget(Pai), FContexto(std::move(Contexto)) {
  setObjectName(QStringLiteral("PaginaPanorama"));
  for (auto& linha : FIcones) linha.fill(kIconeAguardando);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);

  auto* topo = new QHBoxLayout;
  topo->addWidget(new QLabel(QStringLiteral("Ambiente:"), this));
  FAmbiente = new QComboBox(this);
  FAmbiente->setObjectName(QStringLiteral("cbAmbiente"));
  FAmbiente->addItems({QStringLiteral("Produção"), QStringLiteral("Homologação")});
  topo->addWidget(FAmbiente);
  FAtualizar = new QPushButton(QStringLiteral("&Atualizar"), this);
  FAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
  topo->addWidget(FAtualizar);
  FVerificarServidor = new QCheckBox(QStringLiteral("&Exigir identidade comprovada dos servidores"), this);
  FVerificarServidor->setObjectName(QStringLiteral("chkVerificarServidor"));
  FVerificarServidor->setToolTip(QStringLiteral(
      "Servidor da SEFAZ que não comprovar sua identidade (cadeia ICP-Brasil ou do sistema, nome, validade, "
      "chave forte) conta como falha. Vale para a aba Status e para o Panorama (VerificarServidor em "
      "internet-settings.ini)."));
  try {
    TConfiguracoesInternet c;
    c.Ler();
    FVerificarServidor->setChecked(c.VerificarServidor());
  } catch (const std::exception&) {
    // An unreadable settings file fails the posts with its own message; the box starts off.
  }
  topo->addWidget(FVerificarServidor);
  FResumo = new QLabel(QStringLiteral("Escolha o certificado na aba Status e clique em Atualizar."), this);
  FResumo->setObjectName(QStringLiteral("lblPanorama"));
  FResumo->setTextFormat(Qt::PlainText);
  FResumo->setWordWrap(true);
  topo->addStretch(1);
  layout->addLayout(topo);

  FTabela = new QTableWidget(static_cast<int>(kNumFamilias), kNumUFs, this);
  FTabela->setObjectName(QStringLiteral("tabPanorama"));
  FTabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTabela->setSelectionMode(QAbstractItemView::NoSelection);
  FTabela->setFocusPolicy(Qt::NoFocus);
  FTabela->setIconSize(QSize(16, 16));
  FTabela->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FTabela->horizontalHeader()->setDefaultSectionSize(22);
  FTabela->horizontalHeader()->setMinimumSectionSize(22);
  FTabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FTabela->verticalHeader()->setDefaultSectionSize(24);
  FTabela->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FTabela->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QStringList ufs, familias;
  for (const TUF& uf : TabelaUF()) ufs << QString::fromLatin1(uf.sigla);
  for (TFamiliaStatus f : kFamiliasEmOrdem) familias << DeTexto(NomeFamilia(f));
  FTabela->setHorizontalHeaderLabels(ufs);
  FTabela->setVerticalHeaderLabels(familias);
  for (int l = 0; l < FTabela->rowCount(); ++l) {
    for (int c = 0; c < FTabela->columnCount(); ++c) {
      auto* item = new QTableWidgetItem(IconeDaLista(kIconeAguardando), QString());
      FTabela->setItem(l, c, item);
    }
  }
  // 27 columns of 22 px and the family names fit the designed width.
  QFont cabecalhos = FTabela->font();
  cabecalhos.setPixelSize(10);
  FTabela->horizontalHeader()->setFont(cabecalhos);
  FTabela->verticalHeader()->setFont(cabecalhos);
  FTabela->verticalHeader()->setFixedWidth(40);
  FTabela->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0px 1px; }"));
  for (int c = 0; c < kNumUFs; ++c) FTabela->setColumnWidth(c, 22);
  // The tab asks the default families; the rows of the others stay hidden.
  int linhas = 0;
  for (const TFamilia& f : Familias()) {
    FTabela->setRowHidden(static_cast<int>(Indice(f.Valor)), !FFamilias.Contem(f.Valor));
    linhas += FFamilias.Contem(f.Valor);
  }
  FTabela->setFixedHeight(FTabela->horizontalHeader()->sizeHint().height() + linhas * 24 +
                          2 * FTabela->frameWidth());
  layout->addWidget(FTabela);
  layout->addWidget(FResumo);
  layout->addStretch(1);

  auto* legenda = new QLabel(
      QStringLiteral(
          "Verde: em operação · Vermelho: fora de operação, erro ou certificado fora da validade · "
          "Laranja: contingência · Amarelo: aguardando. Passe o mouse sobre a célula para os detalhes."),
      this);
  legenda->setWordWrap(true);
  legenda->setStyleSheet(QStringLiteral("color: #505050;"));
  layout->addWidget(legenda);

  connect(FAtualizar, &QPushButton::clicked, this, &TAbaPanorama::Atualizar);
  connect(FVerificarServidor, &QCheckBox::toggled, this, &TAbaPanorama::GravarVerificarServidor);
}

TAbaPanorama::~TAbaPanorama() {
  FParada.request_stop();  // the calls under way end now, not at their time-out
  if (FTrabalho) FTrabalho->wait();
}

int TAbaPanorama::IconeDaCelula(std::size_t uf, TFamiliaStatus f) const {
  return FIcones[uf][Indice(f)];
}

bool TAbaPanorama::Preparar() {
  const std::string serie = FContexto.NumeroSerie ? FContexto.NumeroSerie() : std::string();
  if (serie.empty()) {
    FContexto.Apresentador->Avisar(this, TTipoAviso::taAtencao, TextoSeguro(kMsgSemCertificado));
    return false;
  }
  const TdoxTipoAmbiente ambiente =
      FAmbiente->currentIndex() == 1 ? TdoxTipoAmbiente::taHomologacao : TdoxTipoAmbiente::taProducao;
  // One engine per certificate and environment: it keeps the rate rules between rounds.
  if (FPanorama && serie == FSerieDoPanorama && ambiente == FAmbienteDoPanorama) return true;

  TOpcoesPanorama o;
  o.Ajustes = FContexto.Ajustes.Copia();
  o.Ajustes.Certificado = {.NumeroSerie = serie};
  o.Ajustes.Ambiente = ambiente;
  o.Familias = FFamilias;
  o.Sonda = FContexto.Sonda;
  try {
    // The engine's components take the secret up front; it is asked here, once per engine.
    const std::unique_ptr<TCertificadoCarregado> cert = TArmazemCertificados().Localizar(serie);
    if (cert && ChavePedeSenha(*cert)) {
      std::optional<TTextoSecreto> senha = FContexto.PerguntarSenha(ItemDoCertificado(*cert, {}));
      if (!senha) {
        FContexto.Apresentador->Avisar(this, TTipoAviso::taErro,
                                       QString::fromUtf8(TDFeCapicom::kMsgSenhaNaoInformada));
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
  FRespondidoEm.clear();
  FPanorama->SetOnEndpoint([this](std::size_t i, const TEndpoint& e) {
    QMetaObject::invokeMethod(
        this, [this, i, e] { MostrarEndpoint(i, e); }, Qt::QueuedConnection);
  });
  return true;
}

void TAbaPanorama::Atualizar() {
  if (EmExecucao()) {
    // Asked again during a round: that round ends now and a fresh one follows.
    FRepetir = true;
    FParada.request_stop();
    return;
  }
  if (!Preparar()) return;
  FParada = std::stop_source();
  FAmbiente->setEnabled(false);
  FResumo->setText(QStringLiteral("Consultando as 27 UFs..."));
  FErro.reset();
  TPanorama* panorama = FPanorama.get();
  FTrabalho.reset(QThread::create([this, panorama, parada = FParada.get_token()] {
    try {
      const TResultadoPanorama r = panorama->Rodar(parada);
      if (r.Cancelada) return;  // a stopped round shows nothing of its own
      QMetaObject::invokeMethod(
          this, [this, r] { MostrarResultado(r); }, Qt::QueuedConnection);
    } catch (const std::exception& e) {
      const std::string erro = e.what();
      QMetaObject::invokeMethod(
          this, [this, erro] { FErro = erro; }, Qt::QueuedConnection);
    }
  }));
  FTrabalho->setObjectName(QStringLiteral("quorel-panorama"));
  connect(FTrabalho.get(), &QThread::finished, this, &TAbaPanorama::AoTerminar, Qt::QueuedConnection);
  FTrabalho->start();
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
  if (!FPanorama || FErro || FTrabalho || FPanorama->Resultado().Rodada == 0) return nullptr;
  return &FPanorama->Resultado();
}

void TAbaPanorama::AoTerminar() {
  if (!FTrabalho) return;
  FTrabalho->wait();
  FTrabalho.reset();
  FAmbiente->setEnabled(true);
  if (std::exchange(FRepetir, false)) {
    Atualizar();
    return;
  }
  if (FErro) {
    FResumo->setText(QStringLiteral("A consulta não foi feita."));
    FContexto.Apresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(*FErro));
  }
  emit RodadaTerminada();
}

void TAbaPanorama::MostrarEndpoint(std::size_t indice, const TEndpoint& e) {
  FRespondidoEm[indice] = QDateTime::currentDateTime();
  const auto& ufs = TabelaUF();
  for (const auto& [sigla, familia] : e.Atende) {
    for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
      if (sigla == ufs[iu].sigla)
        MostrarCelula(iu, familia, EstadoDaResposta(e.Resposta), &e, static_cast<int>(indice), {});
    }
  }
}

void TAbaPanorama::MostrarResultado(const TResultadoPanorama& r) {
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      const TCelula& c = r.Celulas[iu][Indice(f)];
      const TEndpoint* e = c.Endpoint >= 0 ? &r.Endpoints[static_cast<std::size_t>(c.Endpoint)] : nullptr;
      MostrarCelula(iu, f, c.Estado, e, c.Endpoint, c.Texto);
    }
  }
  std::size_t emOperacao = 0, total = 0;
  for (const auto& linha : r.Celulas) {
    for (const TCelula& c : linha) {
      if (c.Estado == TEstadoCelula::ecNaoSelecionada) continue;
      ++total;
      emOperacao += c.Estado == TEstadoCelula::ecEmOperacao;
    }
  }
  FResumo->setText(
      QStringLiteral("Rodada %1 às %2 (%3 ms): %4 de %5 em operação · internet %6 · certificado %7")
          .arg(r.Rodada)
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")))
          .arg(r.DuracaoMs)
          .arg(emOperacao)
          .arg(total)
          .arg(r.InternetOnline ? QStringLiteral("online") : QStringLiteral("offline"))
          .arg(r.Validade.Vencido
                   ? QStringLiteral("vencido em ") + QString::fromStdString(r.Validade.TextoVencimento)
               : r.Validade.AindaNaoValido
                   ? QStringLiteral("ainda não válido (") + QString::fromStdString(r.Validade.TextoInicio()) +
                         QLatin1Char(')')
                   : QStringLiteral("válido até ") + QString::fromStdString(r.Validade.TextoVencimento)));
  // Servers' texts reach these lines (reasons): shown as plain text, bounded.
  const std::string recusado = LinhaCertificadoRecusadoSo(r);
  const std::string servidores = LinhaServidoresNaoVerificados(r);
  FResumo->setText(JuntarLinhas({FResumo->text(), TextoSeguro(recusado, 600),
                                 servidores.empty() ? QString()
                                                    : QString::fromUtf8(kMarcaNaoVerificado) +
                                                          QLatin1Char(' ') + TextoSeguro(servidores, 600)}));
}

void TAbaPanorama::MostrarCelula(std::size_t uf, TFamiliaStatus f, TEstadoCelula estado, const TEndpoint* e,
                                 int indice, const std::string& texto) {
  // An endpoint that waits for the rate rules shows its last answer, if it ever gave one.
  if (estado == TEstadoCelula::ecAdiada && e && e->Consultado) estado = EstadoDaResposta(e->Resposta);
  const int icone = app::IconeDaCelula(estado);
  FIcones[uf][Indice(f)] = icone;
  QTableWidgetItem* item = FTabela->item(static_cast<int>(Indice(f)), static_cast<int>(uf));
  item->setIcon(IconeDaLista(icone));
  QColor fundo = CorDoToolkit(CorDaCelula(estado));
  if (fundo.isValid()) fundo.setAlpha(45);
  item->setBackground(fundo.isValid() ? QBrush(fundo) : QBrush());

  QString dica = JuntarLinhas(
      {QString::fromLatin1(TabelaUF()[uf].sigla) + QStringLiteral(" · ") + DeTexto(NomeFamilia(f)),
       QStringLiteral("Estado: ") + DeTexto(DescricaoEstadoCelula(estado)), TextoSeguro(texto, 300)});
  const auto respondido = FRespondidoEm.find(static_cast<std::size_t>(indice));
  if (e && indice >= 0 && respondido != FRespondidoEm.end()) {
    const TRespostaStatus& r = e->Resposta;
    dica = JuntarLinhas(
        {dica, TextoDaResposta(r.Executou ? &r.Retorno : nullptr, r.DuracaoMs, r.Diagnostico, r.TextoErro),
         r.Servidor.Avaliado ? TextoSeguro(TextoConfianca(r.Servidor), 400) : QString(),
         Idade(respondido->second)});
  }
  if (e) dica = JuntarLinhas({dica, Espera(e->Espera)});
  item->setToolTip(ComoDica(dica));
}

}  // namespace quorel::app
