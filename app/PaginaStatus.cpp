#include "app/PaginaStatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Apresentador.h"
#include "app/TextoFalha.h"
#include "dfe/TZeltNFe.h"
#include "xml/CNPJ.h"
#include "verificacao/ResumoConfianca.h"
#include "verificacao/TAjusteNavegador.h"
#include "xml/Fuso.h"

namespace quorel::app {

namespace {

// The 27 UFs in the designed order of the list.
constexpr const char* kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
constexpr int kIndiceUFInicial = 9;  // "MA"

// The designed rows: holder and label names, text, icon and label y inside "Status dos Serviços".
struct TLinhaDesenhada {
  const char* Icone;
  const char* Rotulo;
  const char* Texto;
  int YIcone, YRotulo;
};
constexpr TLinhaDesenhada kLinhas[kNumEtapas] = {
    {"statusnet", "statusnett", "Status da Internet", 27, 30},
    {"StatusCertificado", "Statuscertificadoo", "Status Certificado", 45, 49},
    {"tervo", "tervoe", "Status da NFe", 65, 68},
    {"StatusCte", "StatusCtee", "Status da CTe", 83, 87},
    {"StatusNFCe", "StatusNFCee", "Status da NFCe", 101, 104},
    {"statusMDFe", "statusMDFee", "Status da MDFe", 123, 124},
};

// One family for the whole window (the designed Tahoma, or what stands in for it), in the designed
// sizes; the rows at 11 px at least, to be read.
QFont Fonte(const QWidget* w, int pixels, bool negrito = false) {
  QFont f = w->font();
  f.setPixelSize(pixels);
  f.setBold(negrito);
  return f;
}
constexpr int kPixelsLinha = 11;

// Before a certificate is picked.
const char* const kSemCertificado = "Nenhum certificado selecionado";

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto) {
  auto* l = new QLabel(texto, pai);
  l->setObjectName(QString::fromLatin1(nome));
  l->setTextFormat(Qt::PlainText);  // nothing shown here is ever rich text
  return l;
}

// The tooltip of a row: the facts behind its text.
QString DicaDaLinha(const TResultadoEtapa& l) {
  QString s;
  if (l.Etapa == TEtapaVerificacao::evCertificado && !l.Vencimento.Vazia()) {
    s = JuntarLinhas({QStringLiteral("Vencimento: ") + QString::fromStdString(DataBR(l.Vencimento)),
                      l.VenceEmBreve
                          ? QStringLiteral("Atenção: o certificado ") + TextoSeguro(l.AvisoVencimento) + "."
                          : QString()});
  }
  if (l.Etapa == TEtapaVerificacao::evCertificado && l.ForaDaICPBrasil)
    s = JuntarLinhas({s, QStringLiteral("Atenção: ") + QString::fromUtf8(kAvisoNaoICPBrasil) + "."});
  if (l.ChamadaFeita || l.Diagnostico.Falhou() || !l.TextoErro.empty())
    s = JuntarLinhas(
        {s, TextoDaResposta(l.ChamadaFeita ? &l.Retorno : nullptr, l.DuracaoMs, l.Diagnostico, l.TextoErro)});
  if (l.Servidor.Avaliado) s = JuntarLinhas({s, TextoSeguro(TextoConfianca(l.Servidor), 400)});
  if (!l.FalhaAoSalvar.empty())
    s = JuntarLinhas({s, QStringLiteral("Log não gravado: ") + TextoSeguro(l.FalhaAoSalvar, 400)});
  return s;
}

// A row's text when its check is over: the chain's text, except for a check that raised (its
// cause, in Portuguese) and one never made (said so). The designed texts of every other outcome stay.
QString TextoFinal(const TResultadoEtapa& l, bool encerrada) {
  const auto f = FamiliaDaEtapa(l.Etapa);
  const QString prefixo = f ? DeTexto(Familia(*f).Prefixo)
                            : QString::fromUtf8(l.Etapa == TEtapaVerificacao::evInternet ? "Internet: "
                                                                                          : "Certificado: ");
  if (l.Desfecho == TDesfecho::deErro) {
    const QString causa = CausaDaFalha(l.Diagnostico, l.Servidor, l.TextoErro);
    if (l.Diagnostico.Camada == TCamadaFalha::cfLocal || !l.Diagnostico.Falhou())
      return prefixo + QStringLiteral("não consultado (") + causa + QLatin1Char(')');
    return prefixo + causa;
  }
  if (encerrada && (l.Desfecho == TDesfecho::deAguardando || l.Desfecho == TDesfecho::deVerificando))
    return prefixo + QStringLiteral("não consultado");
  return TextoSeguro(l.Texto, 300);
}

// What a screen reader says of a row: the family's name for people in front ("NF-e: Serviço em
// Operação"), whatever prefix the designed text carries.
QString NomeAcessivel(TEtapaVerificacao e, const QString& texto) {
  const auto f = FamiliaDaEtapa(e);
  if (!f) return texto;
  const TFamilia& t = Familia(*f);
  QString resto = texto;
  for (std::string_view p : {t.PrefixoFalha, t.Prefixo}) {
    if (resto.startsWith(DeTexto(p))) {
      resto = resto.mid(DeTexto(p).size());
      break;
    }
  }
  return DeTexto(t.Rotulo) + QStringLiteral(": ") + resto;
}

}  // namespace

TPaginaStatus::TPaginaStatus(TExecucaoCadeia::TAjustes Ajustes, std::shared_ptr<TApresentador> Apresentador,
                             std::shared_ptr<TInteracaoJanela> Interacao, QWidget* Pai)
    : QWidget(Pai), FApresentador(std::move(Apresentador)) {
  setObjectName(QStringLiteral("PaginaStatus"));
  FExecucao = new TExecucaoCadeia(std::move(Ajustes), std::move(Interacao), this);
  connect(FExecucao, &TExecucaoCadeia::Linha, this, &TPaginaStatus::MostrarLinha);
  connect(FExecucao, &TExecucaoCadeia::Terminada, this, &TPaginaStatus::AoTerminar);

  // The designed strips top to bottom (header 17, buttons 52, the two groups, footer 18); inside
  // each strip the controls sit at their designed positions.
  auto* faixas = new QVBoxLayout(this);
  faixas->setContentsMargins(0, 0, 0, 0);
  faixas->setSpacing(0);

  // Header strip with the holder of the chosen certificate.
  auto* cabecalho = new QFrame(this);
  cabecalho->setObjectName(QStringLiteral("Panel2"));
  cabecalho->setFixedHeight(17);
  auto* linhaCabecalho = new QHBoxLayout(cabecalho);
  linhaCabecalho->setContentsMargins(0, 0, 0, 0);
  FEmpresa = Rotulo(cabecalho, "empresa", QString::fromUtf8(kSemCertificado));
  FEmpresa->setAlignment(Qt::AlignCenter);
  FEmpresa->setFont(Fonte(this, 13));
  FEmpresa->setStyleSheet(QStringLiteral("color: #000080;"));
  linhaCabecalho->addWidget(FEmpresa);
  faixas->addWidget(cabecalho);

  // Button strip.
  auto* botoes = new QGroupBox(this);
  botoes->setObjectName(QStringLiteral("GroupBox3"));
  botoes->setFixedHeight(52);
  botoes->setAccessibleName(QStringLiteral("Ações"));
  FSelecionaCertificado = new QPushButton(QStringLiteral("&Selecionar Certificado"), botoes);
  FSelecionaCertificado->setObjectName(QStringLiteral("SelecionaCertificado"));
  FIniciar = new QPushButton(QStringLiteral("&Iniciar Verificação"), botoes);
  FIniciar->setObjectName(QStringLiteral("STervo"));
  for (QPushButton* b : {FSelecionaCertificado, FIniciar}) b->resize(b->sizeHint().width(), 24);
  FSelecionaCertificado->move(3, 16);
  FIniciar->move(std::max(129, FSelecionaCertificado->geometry().right() + 6), 16);
  connect(FSelecionaCertificado, &QPushButton::clicked, this, &TPaginaStatus::SelecionarCertificado);
  connect(FIniciar, &QPushButton::clicked, this, &TPaginaStatus::IniciarVerificacao);
  faixas->addWidget(botoes);

  // Result rows on the left, the settings group beside them.
  auto* meio = new QHBoxLayout;
  meio->setContentsMargins(0, 0, 0, 0);
  meio->setSpacing(0);
  auto* status = new QGroupBox(QStringLiteral("Status dos Serviços"), this);
  status->setObjectName(QStringLiteral("PStatus"));
  status->setFixedWidth(377);
  MontarLinhas(status);
  meio->addWidget(status);
  QWidget* configuracao = MontarGrupoConfiguracao();
  meio->addWidget(configuracao, 0, Qt::AlignTop);
  meio->addStretch(1);
  faixas->addLayout(meio, 1);
  faixas->addWidget(MontarRodape());

  // Reading order: the two buttons, the UF list, the browser action.
  setTabOrder(FSelecionaCertificado, FIniciar);
  setTabOrder(FIniciar, FUFs);
  setTabOrder(FUFs, FIExplorer);
}

void TPaginaStatus::MontarLinhas(QWidget* grupo) {
  for (std::size_t i = 0; i < kNumEtapas; ++i) {
    const TLinhaDesenhada& d = kLinhas[i];
    TLinha& l = FLinhas[i];
    l.Icone = Rotulo(grupo, d.Icone, QString());
    l.Icone->setGeometry(7, d.YIcone, 17, 17);
    l.Icone->setAlignment(Qt::AlignCenter);
    l.Rotulo = Rotulo(grupo, d.Rotulo, QString::fromUtf8(d.Texto));
    l.Rotulo->setGeometry(30, d.YRotulo - 2, 340, 17);
    l.Rotulo->setFont(Fonte(this, kPixelsLinha));
    l.Marca =
        Rotulo(grupo, (std::string(d.Icone) + "Confianca").c_str(), QString::fromUtf8(kMarcaNaoVerificado));
    l.Marca->setStyleSheet(QStringLiteral("color: #A05000;"));
    l.Marca->setFont(Fonte(this, kPixelsLinha));
    l.Marca->setVisible(false);
    const auto e = static_cast<TEtapaVerificacao>(i);
    Apresentar(l, e, kIconeAguardando, l.Rotulo->text(), std::nullopt, {});
  }
  // Below the rows: room for a note the rows cannot carry alone.
  FNota = Rotulo(grupo, "NotaLinhas", QString());
  FNota->setGeometry(7, 144, 363, 34);
  FNota->setWordWrap(true);
  FNota->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FNota->setVisible(false);
}

QWidget* TPaginaStatus::MontarGrupoConfiguracao() {
  auto* config = new QGroupBox(QStringLiteral("Config. UF | SSL/TLS Internet Explorer"), this);
  config->setObjectName(QStringLiteral("GroupBox1"));
  config->setFixedSize(264, 188);

  auto* uf = new QGroupBox(config);
  uf->setObjectName(QStringLiteral("GroupBox2"));
  uf->setGeometry(4, 16, 256, 74);
  uf->setAccessibleName(QStringLiteral("UF"));
  QLabel* selecione = Rotulo(uf, "Label6", QStringLiteral("Selecione &UF da SEFAZ/EMISSOR"));
  selecione->setGeometry(8, 8, 240, 15);
  FUFs = new QComboBox(uf);
  FUFs->setObjectName(QStringLiteral("cbUF"));
  FUFs->setEditable(false);
  for (const char* sigla : kUFs) FUFs->addItem(QString::fromLatin1(sigla));
  FUFs->setCurrentIndex(kIndiceUFInicial);
  FUFs->setFont(Fonte(this, 13));
  FUFs->setGeometry(8, 25, 64, 22);
  FUFs->setAccessibleName(QStringLiteral("UF da SEFAZ/emissor"));
  selecione->setBuddy(FUFs);
  QLabel* consultando = Rotulo(uf, "Label2", QStringLiteral("Consultando pela UF:"));
  // The UF a run asks, from the start: the one chosen in the list.
  FUF = Rotulo(uf, "UF", FUFs->currentText());
  FUF->setAccessibleName(QStringLiteral("Consultando pela UF: ") + FUFs->currentText());
  connect(FUFs, &QComboBox::currentTextChanged, this, [this](const QString& sigla) {
    FUF->setText(sigla);
    FUF->setAccessibleName(QStringLiteral("Consultando pela UF: ") + sigla);
    emit UFEscolhida(sigla);
  });
  // The designed fonts are not on every machine; a wider fallback would cut the line, so both labels
  // take the largest size at which it fits the group.
  QFont fonte = Fonte(this, kPixelsLinha);
  for (int px = QFontInfo(fonte).pixelSize(); px > 8; --px) {
    fonte.setPixelSize(px);
    const QFontMetrics m(fonte);
    if (m.horizontalAdvance(consultando->text() + QLatin1Char(' ') + QStringLiteral("Selecione o estado...")) <=
        240)
      break;
  }
  consultando->setFont(fonte);
  FUF->setFont(fonte);
  consultando->setGeometry(8, 52, consultando->sizeHint().width(), 16);
  FUF->setGeometry(consultando->geometry().right() + 4, 52, 248 - consultando->geometry().right() - 4, 16);

  auto* ssl = new QGroupBox(QStringLiteral("SSL Internet Explorer | NF 4.0"), config);
  ssl->setObjectName(QStringLiteral("GroupBox4"));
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
    caixa->setFont(Fonte(this, 11));  // three to a line beside the button, as designed
    caixa->setGeometry(c.X, c.Y, 58, 17);
  }
  FIExplorer = new QPushButton(QStringLiteral("Ajustar\nSSL/TLS\nIExplorer"), ssl);
  FIExplorer->setObjectName(QStringLiteral("btnIExplorer"));
  FIExplorer->setGeometry(184, 16, 65, 43);
  FIExplorer->setStyleSheet(QStringLiteral("QPushButton#btnIExplorer { padding: 0px; }"));
  FIExplorer->setAccessibleName(QStringLiteral("Ajustar SSL/TLS IExplorer"));
  connect(FIExplorer, &QPushButton::clicked, this, &TPaginaStatus::AjustarNavegador);
  FStatusIE = Rotulo(ssl, "statusIE", QString());
  FStatusIE->setGeometry(2, 60, 252, 30);
  FStatusIE->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  FStatusIE->setVisible(false);
  return config;
}

QWidget* TPaginaStatus::MontarRodape() {
  auto* rodape = new QFrame(this);
  rodape->setObjectName(QStringLiteral("Panel1"));
  rodape->setFixedHeight(18);
  rodape->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: white; }"));
  auto* linhaRodape = new QHBoxLayout(rodape);
  linhaRodape->setContentsMargins(4, 0, 4, 0);
  // A log or a history that cannot be kept is told here; the checks go on.
  FAvisoRodape = Rotulo(rodape, "AvisoHistorico", QString());
  FAvisoRodape->setStyleSheet(QStringLiteral("color: #C00000;"));
  FAvisoRodape->setFont(Fonte(this, kPixelsLinha));
  FAvisoRodape->setVisible(false);
  linhaRodape->addWidget(FAvisoRodape, 1);
  auto* oferecido = Rotulo(rodape, "Label3", QStringLiteral("Oferecido por Demarel Devodive "));
  oferecido->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  oferecido->setFont(Fonte(this, 12, true));
  oferecido->setStyleSheet(QStringLiteral("color: #000080;"));
  linhaRodape->addWidget(oferecido);
  return rodape;
}

QWidget* TPaginaStatus::PrimeiroFoco() const {
  return FSelecionaCertificado;
}

QString TPaginaStatus::UF() const {
  return FUFs->currentText();
}

void TPaginaStatus::AvisarHistorico(const QString& Texto) {
  FAvisoHistorico = Texto;
  AtualizarRodape();
}

void TPaginaStatus::MostrarNota(const QString& Texto) {
  FNota->setText(Texto);
  FNota->setAccessibleName(Texto);
  FNota->setVisible(!Texto.isEmpty());
}

void TPaginaStatus::AtualizarRodape() {
  // Said shortly and whole ("Histórico não gravado: disco cheio"): the strip has room for one line;
  // the full messages go to the tooltip.
  QStringList curtos, completos;
  if (!FAvisoLog.isEmpty()) {
    curtos << QStringLiteral("Log não gravado: ") + CausaLocal(FAvisoLog.toStdString());
    completos << QStringLiteral("Log não gravado: ") + FAvisoLog;
  }
  if (!FAvisoHistorico.isEmpty()) {
    curtos << QStringLiteral("Histórico não gravado: ") + CausaLocal(FAvisoHistorico.toStdString());
    completos << FAvisoHistorico;
  }
  const QString texto =
      curtos.isEmpty() ? QString() : QString::fromUtf8(kMarcaNaoVerificado) + QLatin1Char(' ') + curtos.join(" · ");
  FAvisoRodape->setText(texto);
  FAvisoRodape->setToolTip(ComoDica(completos.join(QLatin1Char('\n'))));
  FAvisoRodape->setAccessibleName(texto);
  FAvisoRodape->setAccessibleDescription(completos.join(QLatin1Char('\n')));
  FAvisoRodape->setVisible(!texto.isEmpty());
}

void TPaginaStatus::SelecionarCertificado() {
  if (EmExecucao()) return;
  try {
    TDFeSSL& ssl = FExecucao->Componentes().ZeltNFe1().SSL();
    const std::string serie = ssl.SelecionarCertificado();
    if (serie.empty()) return;  // cancelled: the earlier choice stays
    const std::string nome = ssl.CertRazaoSocial();
    const std::string cnpj = FormatarCNPJ(ssl.CertCNPJ());
    FNumeroSerie = serie;
    FEmpresa->setText(TextoSeguro(nome, 200) + QStringLiteral(" | ") + QStringLiteral("CNPJ: ") +
                      TextoSeguro(cnpj, 40));
  } catch (const std::exception& ex) {
    FApresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(ex.what()));
  }
}

void TPaginaStatus::IniciarVerificacao() {
  if (EmExecucao()) return;
  TCertificadoEscolhido certificado;
  certificado.NumeroSerie = FNumeroSerie;
  TOpcoesVerificacao opcoes;
  opcoes.UF = FUFs->currentText().toStdString();
  opcoes.Concorrente = true;
  FAvisoLog.clear();
  AtualizarRodape();
  DefinirOcupado(true);
  FExecucao->Iniciar(std::move(certificado), std::move(opcoes));
}

void TPaginaStatus::Parar() {
  FExecucao->Parar();
  DefinirOcupado(false);
}

void TPaginaStatus::AjustarNavegador() {
  if (EmExecucao()) return;
  try {
    quorel::AjustarNavegador();
  } catch (const std::exception& e) {
    FStatusIE->setVisible(false);
    FApresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(e.what()));
    return;
  }
  FStatusIE->setText(TextoSeguro(kTextoAjusteNavegador));
  FStatusIE->setVisible(true);
}

void TPaginaStatus::Apresentar(TLinha& linha, TEtapaVerificacao e, int icone, const QString& texto,
                               std::optional<std::uint32_t> cor, const QString& dica) {
  linha.IndiceIcone = icone;
  linha.Icone->setPixmap(IconeDaLista(icone).pixmap(QSize(16, 16), devicePixelRatioF()));
  linha.Rotulo->setText(texto);
  if (cor) {
    QPalette p = linha.Rotulo->palette();
    const QColor c = CorDoToolkit(*cor);
    p.setColor(QPalette::WindowText,
               c.isValid() ? c : QApplication::palette(linha.Rotulo).color(QPalette::WindowText));
    linha.Rotulo->setPalette(p);
  }
  const QString nome = NomeAcessivel(e, texto);
  linha.Rotulo->setAccessibleName(nome);
  linha.Rotulo->setAccessibleDescription(dica);
  linha.Rotulo->setToolTip(ComoDica(dica));
  linha.Icone->setAccessibleName(nome.left(nome.indexOf(QLatin1Char(':'))) + QStringLiteral(": ") +
                                 NomeDoIcone(icone));
  linha.Icone->setToolTip(ComoDica(dica));
  // Right after the text, never in it: the row's text, colour and picture stay as designed.
  const int fim = linha.Rotulo->x() + linha.Rotulo->fontMetrics().horizontalAdvance(texto) + 4;
  linha.Marca->setGeometry(std::min(fim, 377 - 16), linha.Rotulo->y(), 14, linha.Rotulo->height());
}

void TPaginaStatus::MostrarLinha(const TResultadoEtapa& l) {
  TLinha& linha = FLinhas[Indice(l.Etapa)];
  const QString dica = DicaDaLinha(l);
  Apresentar(linha, l.Etapa, IconeDoDesfecho(l.Desfecho), TextoFinal(l, false), CorDoDesfecho(l.Desfecho),
             dica);
  const bool marca =
      NaoVerificado(l.Servidor) || (l.Etapa == TEtapaVerificacao::evCertificado && l.ForaDaICPBrasil);
  linha.Marca->setVisible(marca);
  linha.Marca->setToolTip(marca ? ComoDica(dica) : QString());
  linha.Marca->setAccessibleName(marca ? QStringLiteral("Atenção") : QString());
  linha.Marca->setAccessibleDescription(marca ? dica : QString());
  if (!l.FalhaAoSalvar.empty() && FAvisoLog.isEmpty()) {
    FAvisoLog = TextoSeguro(l.FalhaAoSalvar, 600);
    AtualizarRodape();
  }
}

void TPaginaStatus::AoTerminar(const TRelatorioVerificacao& r) {
  DefinirOcupado(false);
  // A run that began and did not reach every check: what was never decided says so.
  if (!r.SemCertificado && !r.Concluida) {
    for (const TResultadoEtapa& l : r.Linhas) {
      if (l.Desfecho != TDesfecho::deAguardando && l.Desfecho != TDesfecho::deVerificando) continue;
      Apresentar(FLinhas[Indice(l.Etapa)], l.Etapa, kIconeNaoConsultado, TextoFinal(l, true), clWindowText,
                 QStringLiteral("A verificação terminou antes desta consulta."));
    }
  }
  // Back where the run began (a disabled button hands the focus on: typing would change the UF).
  if (isVisible()) FIniciar->setFocus(Qt::OtherFocusReason);
  // Kept before the closing box, which waits for the person.
  emit Verificada(r);
  if (!r.Cancelada) {
    if (r.SemCertificado) {
      FApresentador->Avisar(this, TTipoAviso::taAtencao, TextoSeguro(r.Mensagem));
    } else if (r.Concluida) {
      FApresentador->Avisar(this, TTipoAviso::taInformacao, TextoSeguro(r.Mensagem));
    } else {
      FApresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(r.Mensagem));
    }
  }
  emit VerificacaoTerminada();
}

void TPaginaStatus::DefinirOcupado(bool ocupado) {
  for (QPushButton* b : {FSelecionaCertificado, FIniciar, FIExplorer}) b->setEnabled(!ocupado);
}

}  // namespace quorel::app
