/*
 * Runs rounds of the panorama engine for the certificate chosen elsewhere and the environment
 * chosen here, and shows them in a fixed-size table over TModeloPanorama with a summary below.
 * Atualizar calls Preparar, which reuses or builds the TPanorama for the serial and environment,
 * asking the key's secret once. It then runs Rodar in a TTarefa job with a stop token. While the
 * round runs, the engine's per-endpoint callback posts each answer to the model. When the job
 * ends, AoTerminar either starts a fresh round (FRepetir), records an error, or keeps the result
 * in FUltimo and writes the summary. The check box reads and writes the strict-server setting in
 * internet-settings.ini.
 */
#include "app/AbaPanorama.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

#include "app/Aparencia.h"
#include "app/Apresentador.h"
#include "app/InteracaoJanela.h"
#include "app/ModeloPanorama.h"
#include "security/TArmazemCertificados.h"
#include "security/TConfiguracoesInternet.h"
#include "security/TDFeCapicom.h"
#include "verificacao/ResumoConfianca.h"
#include "verificacao/TVerificacao.h"

namespace quorel::app {

TAbaPanorama::TAbaPanorama(TContexto Contexto, QWidget* Pai) : QWidget(Pai), FContexto(std::move(Contexto)) {
  setObjectName(QStringLiteral("PaginaPanorama"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);

  auto* topo = new QHBoxLayout;
  topo->addWidget(new QLabel(QStringLiteral("Ambiente:"), this));
  FAmbiente = new QComboBox(this);
  FAmbiente->setObjectName(QStringLiteral("cbAmbiente"));
  // Index 0 is production and index 1 is homologation; Preparar maps the index the same way.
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
  // The box is set before the toggled signal is connected below, so loading the setting does not
  // write it back.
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

  // The model and the engine (see Preparar) get the same FFamilias, so the table's columns match
  // what a round asks.
  FModelo = new TModeloPanorama(this);
  FModelo->DefinirFamilias(FFamilias);
  FVista = new QTableView(this);
  FVista->setObjectName(QStringLiteral("tabPanorama"));
  FVista->setModel(FModelo);
  FVista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FVista->setSelectionMode(QAbstractItemView::NoSelection);
  FVista->setFocusPolicy(Qt::NoFocus);
  FVista->setIconSize(QSize(16, 16));
  FVista->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FVista->horizontalHeader()->setDefaultSectionSize(22);
  FVista->horizontalHeader()->setMinimumSectionSize(22);
  FVista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FVista->verticalHeader()->setDefaultSectionSize(24);
  FVista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FVista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // 27 columns of 22 px and the family names fit the designed width.
  QFont cabecalhos = FVista->font();
  cabecalhos.setPixelSize(10);
  FVista->horizontalHeader()->setFont(cabecalhos);
  FVista->verticalHeader()->setFont(cabecalhos);
  FVista->verticalHeader()->setFixedWidth(40);
  FVista->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0px 1px; }"));
  // After the style sheet, which gives the header a minimum section wider than 22 px: the 27 UFs must fit.
  FVista->horizontalHeader()->setMinimumSectionSize(22);
  // Every column is pinned to 22 px, so with scroll bars off all UFs stay visible.
  for (int c = 0; c < FModelo->columnCount(); ++c) FVista->setColumnWidth(c, 22);
  // Height is the header plus 24 px per row plus the frame on both sides. For example, a 20 px
  // header, 5 rows and a 1 px frame give 20 + 120 + 2 = 142 px. With both scroll bars off, every
  // row must fit.
  FVista->setFixedHeight(FVista->horizontalHeader()->sizeHint().height() + FModelo->rowCount() * 24 +
                         2 * FVista->frameWidth());
  layout->addWidget(FVista);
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

  // The button is the only trigger here; the environment combo starts no round by itself.
  connect(FAtualizar, &QPushButton::clicked, this, &TAbaPanorama::Atualizar);
  connect(FVerificarServidor, &QCheckBox::toggled, this, &TAbaPanorama::GravarVerificarServidor);
}

TAbaPanorama::~TAbaPanorama() {
  FTarefa.Parar();  // the calls under way end now, not at their time-out
}

// Forwards to the model, which holds what each cell shows.
int TAbaPanorama::IconeDaCelula(std::size_t uf, TFamiliaStatus f) const {
  return FModelo->IconeDaCelula(uf, f);
}

bool TAbaPanorama::Preparar() {
  // Without a chosen certificate no engine is built and no round starts; the user is warned
  // instead.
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
  // The settings are copied and the certificate is rebuilt from the serial alone, so its other
  // fields start at their defaults.
  o.Ajustes = FContexto.Ajustes.Copia();
  o.Ajustes.Certificado = {.NumeroSerie = serie};
  o.Ajustes.Ambiente = ambiente;
  o.Familias = FFamilias;
  o.Sonda = FContexto.Sonda;
  try {
    // The engine's components take the secret up front; it is asked here, once per engine.
    const std::unique_ptr<TCertificadoCarregado> cert = TArmazemCertificados().Localizar(serie);
    // A certificate not found in the store, or one whose key needs no secret, goes on without a
    // prompt.
    if (cert && ChavePedeSenha(*cert)) {
      std::optional<TTextoSecreto> senha = FContexto.Interacao->Perguntar(ItemDoCertificado(*cert, {}));
      // A cancelled prompt stops here; FPanorama and its serial and environment stay as they were.
      if (!senha) {
        FContexto.Apresentador->Avisar(this, TTipoAviso::taErro, QString::fromUtf8(kMsgSenhaNaoInformada));
        return false;
      }
      o.Ajustes.Certificado.Senha = std::move(*senha);
    }
  } catch (const std::exception& e) {
    // A store or prompt failure is shown and Preparar returns false, so Atualizar starts no round.
    FContexto.Apresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(e.what()));
    return false;
  }
  // The new engine replaces the old one. The last result and the table are cleared because they
  // belong to another certificate or environment.
  FPanorama = std::make_unique<TPanorama>(std::move(o));
  FSerieDoPanorama = serie;
  FAmbienteDoPanorama = ambiente;
  FUltimo.reset();
  FModelo->Limpar();
  // The callback fires during Rodar, so each endpoint is copied into a queued call that the
  // model's thread runs.
  FPanorama->SetOnEndpoint([this](std::size_t i, const TEndpoint& e) {
    QMetaObject::invokeMethod(
        FModelo, [this, i, e] { FModelo->MostrarEndpoint(i, e); }, Qt::QueuedConnection);
  });
  return true;
}

void TAbaPanorama::Atualizar() {
  // For example, a click during a round sets FRepetir and stops the round. AoTerminar then sees
  // the flag and calls Atualizar again.
  if (EmExecucao()) {
    // Asked again during a round: that round ends now and a fresh one follows.
    FRepetir = true;
    FTarefa.PedirParada();
    return;
  }
  if (!Preparar()) return;
  // The combo stays disabled while the round runs and is enabled again in AoTerminar.
  FAmbiente->setEnabled(false);
  FResumo->setText(QStringLiteral("Consultando as 27 UFs..."));
  FTarefa.Iniciar(
      this,
      [panorama = FPanorama.get()](std::stop_token parada) {
        TRodada r;
        try {
          const TResultadoPanorama& resultado = panorama->Rodar(parada);
          if (!resultado.Cancelada) r.Resultado = resultado;  // a stopped round shows nothing of its own
        } catch (const std::exception& e) {
          // An exception from the round travels back as text; AoTerminar shows it.
          r.Erro = e.what();
        }
        return r;
      },
      [this](TRodada r) { AoTerminar(std::move(r)); });
}

// The whole file is read, changed and written, so its other settings are kept.
void TAbaPanorama::GravarVerificarServidor(bool v) {
  try {
    TConfiguracoesInternet c;
    c.Ler();
    c.SetVerificarServidor(v);
    c.Gravar();
  } catch (const std::exception& e) {
    // On failure the box goes back to its previous state with its signals blocked, so this slot
    // does not run again for the undo.
    const QSignalBlocker bloqueio(FVerificarServidor);
    FVerificarServidor->setChecked(!v);
    FContexto.Apresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(e.what()));
  }
}

const TResultadoPanorama* TAbaPanorama::UltimoResultado() const {
  // During a round the previous result is hidden, so callers never see a result that may be
  // replaced.
  if (EmExecucao() || !FUltimo) return nullptr;
  return &*FUltimo;
}

void TAbaPanorama::AoTerminar(TRodada r) {
  FAmbiente->setEnabled(true);
  // exchange clears the flag before the rerun, so a stopped round is followed by exactly one fresh
  // round. The stopped round shows nothing and emits no RodadaTerminada.
  if (std::exchange(FRepetir, false)) {
    Atualizar();
    return;
  }
  // With neither an error nor a result (a stopped round with no rerun), FUltimo and the table stay
  // as they were, and the signal is still emitted.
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
  // Left-out cells count in neither total. For example, 50 asked cells with 47 in operation read
  // "47 de 50".
  for (const auto& linha : r.Celulas) {
    for (const TCelula& c : linha) {
      if (c.Estado == TEstadoCelula::ecNaoSelecionada) continue;
      ++total;
      emOperacao += c.Estado == TEstadoCelula::ecEmOperacao;
    }
  }
  // The certificate part shows one of three states: expired on its date, not yet valid from its
  // start, or valid until its expiry.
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
  // JuntarLinhas drops the empty parts, so the extra lines appear only when there is something to
  // report.
  FResumo->setText(JuntarLinhas({FResumo->text(), TextoSeguro(recusado, 600),
                                 servidores.empty() ? QString()
                                                    : QString::fromUtf8(kMarcaNaoVerificado) +
                                                          QLatin1Char(' ') + TextoSeguro(servidores, 600)}));
}

}  // namespace quorel::app
