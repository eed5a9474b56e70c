/*
 * Builds the status page from fixed-geometry widgets and shows a verification run on them. The
 * constructor creates the TExecucaoCadeia and routes its Linha signal to MostrarLinha and its
 * Terminada signal to AoTerminar. IniciarVerificacao disables the buttons and starts a run with
 * the kept serial number and the chosen UF. Each result updates the TLinha found by Indice of its
 * stage. AoTerminar re-enables the buttons, rewrites rows left waiting, refreshes the footer
 * warnings, emits Verificada, shows the closing box and then emits VerificacaoTerminada.
 */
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
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Apresentador.h"
#include "dfe/TZeltNFe.h"
#include "verificacao/ResumoConfianca.h"
#include "verificacao/TAjusteNavegador.h"
#include "verificacao/TChamadaStatus.h"
#include "xml/Fuso.h"

namespace quorel::app {

namespace {

// The 27 UFs in the designed order of the list.
constexpr const char* kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
// Index counted from zero into kUFs, so reordering that list changes the UF selected at start.
constexpr int kIndiceUFInicial = 9;  // "MA"

// The designed rows: holder and label names, text, icon and label y inside "Status dos Serviços".
struct TLinhaDesenhada {
  const char* Icone;
  const char* Rotulo;
  const char* Texto;
  int YIcone, YRotulo;
};
// Entry i is paired with FLinhas[i] in MontarLinhas. A label's top is YRotulo minus 2, and the
// name of the row's trust mark is built from Icone.
constexpr TLinhaDesenhada kLinhas[kLinhasDesenhadas] = {
    {"statusnet", "statusnett", "Status da Internet", 27, 30},
    {"StatusCertificado", "Statuscertificadoo", "Status Certificado", 45, 49},
    {"tervo", "tervoe", "Status da NFe", 65, 68},
    {"StatusCte", "StatusCtee", "Status da CTe", 83, 87},
    {"StatusNFCe", "StatusNFCee", "Status da NFCe", 101, 104},
    {"statusMDFe", "statusMDFee", "Status da MDFe", 123, 124},
};

// Sizes are given in pixels, matching the fixed pixel geometry the controls are placed with.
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

// The tooltip of a row: the facts behind its text.
QString DicaDaLinha(const TResultadoEtapa& l) {
  // The tooltip is built up in s, one JuntarLinhas call per fact: for a certificate row the expiry
  // date (and the warning when VenceEmBreve), then the ICP-Brasil warning, the call's answer, the
  // server's trust and the log warning.
  QString s;
  if (l.Etapa == TEtapaVerificacao::evCertificado && !l.Vencimento.Vazia()) {
    s = JuntarLinhas({QStringLiteral("Vencimento: ") + QString::fromStdString(DataBR(l.Vencimento)),
                      l.VenceEmBreve
                          ? QStringLiteral("Atenção: o certificado ") + TextoSeguro(l.AvisoVencimento) + "."
                          : QString()});
  }
  if (l.Etapa == TEtapaVerificacao::evCertificado && l.ForaDaICPBrasil)
    s = JuntarLinhas({s, QStringLiteral("Atenção: ") + QString::fromUtf8(kAvisoNaoICPBrasil) + "."});
  // The answer itself is passed only when ChamadaFeita; a failed diagnosis or an error text alone
  // still adds a line, with a null answer.
  if (l.ChamadaFeita || l.Diagnostico.Falhou() || !l.TextoErro.empty())
    s = JuntarLinhas(
        {s, TextoDaResposta(l.ChamadaFeita ? &l.Retorno : nullptr, l.DuracaoMs, l.Diagnostico, l.TextoErro)});
  if (l.Servidor.Avaliado) s = JuntarLinhas({s, TextoSeguro(TextoConfianca(l.Servidor), 400)});
  if (!l.AvisoLog.empty())
    s = JuntarLinhas({s, QString::fromUtf8(kAvisoLogNaoGravado) + TextoSeguro(l.AvisoLog, 400)});
  return ComoDica(s);
}

// A service check that raised, or that the run never reached, was not asked of the service: its row
// says so rather than staying under way. A call that failed on its way names the layer.
bool NaoConsultada(const TResultadoEtapa& l) {
  // Example: deErro with a diagnosis that failed at cfLocal, or with no failed diagnosis at all,
  // counts as not asked; deErro that failed at any other layer is a failed call.
  return l.Desfecho == TDesfecho::deAguardando || l.Desfecho == TDesfecho::deVerificando ||
         (l.Desfecho == TDesfecho::deErro &&
          (!l.Diagnostico.Falhou() || l.Diagnostico.Camada == TCamadaFalha::cfLocal));
}
QString TextoFinal(const TResultadoEtapa& l, TFamiliaStatus f) {
  // Prefixo for a check never asked; otherwise PrefixoFalha plus the failing layer's description,
  // so the text names the layer that broke.
  if (NaoConsultada(l)) return DeTexto(Familia(f).Prefixo) + QStringLiteral("não consultado");
  return DeTexto(Familia(f).PrefixoFalha) + QStringLiteral("Falha na consulta (") +
         DeTexto(DescricaoCamada(l.Diagnostico.Camada)) + QLatin1Char(')');
}

}  // namespace

TPaginaStatus::TPaginaStatus(TExecucaoCadeia::TAjustes Ajustes, std::shared_ptr<TApresentador> Apresentador,
                             std::shared_ptr<TInteracaoJanela> Interacao, QWidget* Pai)
    : QWidget(Pai), FApresentador(std::move(Apresentador)) {
  setObjectName(QStringLiteral("PaginaStatus"));
  // Row results arrive through Linha one at a time, and the final report through Terminada.
  FExecucao = new TExecucaoCadeia(std::move(Ajustes), std::move(Interacao), this);
  connect(FExecucao, &TExecucaoCadeia::Linha, this, &TPaginaStatus::MostrarLinha);
  connect(FExecucao, &TExecucaoCadeia::Terminada, this, &TPaginaStatus::AoTerminar);

  // The designed strips top to bottom (header 17, buttons 52, the two groups, footer 18); inside
  // each strip the controls sit at their designed positions.
  auto* faixas = new QVBoxLayout(this);
  faixas->setContentsMargins(0, 0, 0, 0);
  // Zero margins and spacing let the fixed strip heights (17, 52, 18) stack with no gaps.
  faixas->setSpacing(0);

  // Header strip with the holder of the chosen certificate.
  auto* cabecalho = new QFrame(this);
  cabecalho->setObjectName(QStringLiteral("Panel2"));
  cabecalho->setFixedHeight(17);
  auto* linhaCabecalho = new QHBoxLayout(cabecalho);
  linhaCabecalho->setContentsMargins(0, 0, 0, 0);
  FEmpresa = Rotulo(cabecalho, "empresa", QStringLiteral("...."));
  FEmpresa->setAlignment(Qt::AlignCenter);
  FEmpresa->setFont(Fonte("Times New Roman", 13));
  FEmpresa->setStyleSheet(QStringLiteral("color: #000080;"));
  linhaCabecalho->addWidget(FEmpresa);
  faixas->addWidget(cabecalho);

  // Button strip.
  auto* botoes = new QGroupBox(this);
  botoes->setObjectName(QStringLiteral("GroupBox3"));
  botoes->setFixedHeight(52);
  FSelecionaCertificado = new QPushButton(QStringLiteral("&Selecionar Certificado"), botoes);
  FSelecionaCertificado->setObjectName(QStringLiteral("SelecionaCertificado"));
  FIniciar = new QPushButton(QStringLiteral("&Iniciar Verificação"), botoes);
  FIniciar->setObjectName(QStringLiteral("STervo"));
  // Each button is as wide as its text needs and 24 pixels high.
  for (QPushButton* b : {FSelecionaCertificado, FIniciar}) b->resize(b->sizeHint().width(), 24);
  FSelecionaCertificado->move(3, 16);
  // Iniciar sits at x 129 unless the first button's right edge plus 6 is further right; a first
  // button ending at x 140 puts it at 146.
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
  // 377 wide holds the rows, which reach x 358 + 14 = 372 at the trust mark.
  status->setFixedWidth(377);
  MontarLinhas(status);
  meio->addWidget(status);
  // AlignTop keeps the fixed 264x188 settings group at the top of the strip.
  meio->addWidget(MontarGrupoConfiguracao(), 0, Qt::AlignTop);
  // The stretch takes any spare width, so both groups keep their left positions.
  meio->addStretch(1);
  // Factor 1: only this strip takes extra height; the other strips have fixed heights.
  faixas->addLayout(meio, 1);

  // Footer.
  auto* rodape = new QFrame(this);
  rodape->setObjectName(QStringLiteral("Panel1"));
  rodape->setFixedHeight(18);
  rodape->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: white; }"));
  auto* linhaRodape = new QHBoxLayout(rodape);
  linhaRodape->setContentsMargins(0, 0, 4, 0);
  // A history that cannot be kept is told here, once; the checks go on.
  FAvisoRodape = Rotulo(rodape, "AvisoHistorico", QString());
  FAvisoRodape->setStyleSheet(QStringLiteral("color: #C00000;"));
  // Hidden until AtualizarRodape has a warning to show.
  FAvisoRodape->setVisible(false);
  // Stretch 1 gives the warning the free width and pushes the credit label to the right edge.
  linhaRodape->addWidget(FAvisoRodape, 1);
  auto* oferecido = Rotulo(rodape, "Label3", QStringLiteral("Oferecido por Demarel Devodive "));
  oferecido->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  oferecido->setFont(Fonte("Times New Roman", 12, true));
  oferecido->setStyleSheet(QStringLiteral("color: #000080;"));
  linhaRodape->addWidget(oferecido);
  faixas->addWidget(rodape);
}

void TPaginaStatus::MontarLinhas(QWidget* grupo) {
  // FLinhas and kLinhas both hold kLinhasDesenhadas entries, so index i is valid in each.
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
    // Every row starts on the waiting icon; MostrarIcone also records the index that IconeDaLinha
    // later reports.
    MostrarIcone(l, kIconeAguardando);
    l.Rotulo = Rotulo(grupo, d.Rotulo, QString::fromUtf8(d.Texto));
    l.Rotulo->setGeometry(30, d.YRotulo - 2, 340, 15);
    l.Rotulo->setFont(Fonte("Tahoma", 9));
    l.Marca =
        Rotulo(grupo, (std::string(d.Icone) + "Confianca").c_str(), QString::fromUtf8(kMarcaNaoVerificado));
    // Sits over the right end of the label's span (x 30 to 370), on the same line as the label.
    l.Marca->setGeometry(358, d.YRotulo - 2, 14, 15);
    l.Marca->setStyleSheet(QStringLiteral("color: #B06000;"));
    // Shown only by MostrarLinha, when there is a trust or ICP-Brasil warning.
    l.Marca->setVisible(false);
  }
}

QWidget* TPaginaStatus::MontarGrupoConfiguracao() {
  auto* config = new QGroupBox(QStringLiteral("Config. UF | SSL/TLS Internet Explorer"), this);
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
  // The list is not editable, so currentText is always one of the 27 codes in kUFs.
  FUFs->setCurrentIndex(kIndiceUFInicial);
  FUFs->setFont(Fonte("MS Sans Serif", 13));
  FUFs->setGeometry(8, 25, 58, 21);
  QLabel* consultando = Rotulo(uf, "Label2", QStringLiteral("Consultando pela UF:"));
  // Starts with a placeholder; IniciarVerificacao replaces it with the chosen UF once a
  // certificate is set.
  FUF = Rotulo(uf, "UF", QStringLiteral("Selecione o estado..."));
  // The designed fonts are not on every machine; a wider fallback would cut "Selecione o estado...",
  // so both labels take the largest size at which the line fits the group.
  QFont fonte = consultando->font();
  // Counts down one pixel at a time from the label's current size and stops at the first size
  // where caption, space and placeholder fit in 240 pixels. If none fits, the loop leaves 9 set.
  for (int px = QFontInfo(fonte).pixelSize(); px > 8; --px) {
    fonte.setPixelSize(px);
    const QFontMetrics m(fonte);
    if (m.horizontalAdvance(consultando->text() + QLatin1Char(' ') + FUF->text()) <= 240) break;
  }
  consultando->setFont(fonte);
  FUF->setFont(fonte);
  consultando->setGeometry(8, 52, consultando->sizeHint().width(), 15);
  // The UF label runs from 4 pixels past the caption to x 248; a caption ending at x 120 gives a
  // width of 124.
  FUF->setGeometry(consultando->geometry().right() + 4, 52, 248 - consultando->geometry().right() - 4, 15);

  auto* ssl = new QGroupBox(QStringLiteral("SSL Internet Explorer | NF 4.0"), config);
  ssl->setObjectName(QStringLiteral("GroupBox4"));
  // 188 - 93 - 3 = 92, so the group ends 3 pixels above the bottom of its 188-high parent.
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
    // Disabled and not kept in any field, so a click cannot change them.
    caixa->setEnabled(false);
    caixa->setFont(Fonte("Tahoma", 10));  // three to a line beside the button, as designed
    caixa->setGeometry(c.X, c.Y, 58, 17);
  }
  FIExplorer = new QPushButton(QStringLiteral("Ajustar\nSSL/TLS\nIExplorer"), ssl);
  FIExplorer->setObjectName(QStringLiteral("btnIExplorer"));
  FIExplorer->setGeometry(184, 16, 65, 43);
  FIExplorer->setStyleSheet(QStringLiteral("QPushButton#btnIExplorer { padding: 0px; }"));
  connect(FIExplorer, &QPushButton::clicked, this, &TPaginaStatus::AjustarNavegador);
  FStatusIE = Rotulo(ssl, "statusIE", QString());
  FStatusIE->setGeometry(2, 60, 252, 30);
  FStatusIE->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  // Shown only after AjustarNavegador succeeds.
  FStatusIE->setVisible(false);
  return config;
}

QWidget* TPaginaStatus::PrimeiroFoco() const {
  return FSelecionaCertificado;
}

void TPaginaStatus::AvisarHistorico(const QString& Texto) {
  // Kept in a field so a later AvisarLogs redraws the footer without losing this warning.
  FAvisoHistorico = Texto;
  AtualizarRodape();
}

void TPaginaStatus::AvisarLogs(const std::vector<std::string>& Avisos) {
  // Once for the run, whatever the number of calls: the first reason shown, the others in the tooltip.
  QStringList motivos;
  for (const std::string& a : Avisos) motivos << TextoSeguro(a, 300);
  // All reasons are joined: reasons a and b give the log prefix followed by "a; b". An empty list
  // clears the log warning.
  FAvisoLog = motivos.isEmpty() ? QString() : QString::fromUtf8(kAvisoLogNaoGravado) + motivos.join("; ");
  AtualizarRodape();
}

void TPaginaStatus::AtualizarRodape() {
  QStringList avisos;
  // History warning first, then the log warning; empty ones are left out, so no separator is left
  // hanging.
  for (const QString& a : {FAvisoHistorico, FAvisoLog}) {
    if (!a.isEmpty()) avisos << a;
  }
  // The label joins the warnings with a middle dot and the tooltip puts one per line; with neither
  // set, the text is cleared and the label hidden.
  FAvisoRodape->setText(avisos.join(QStringLiteral(" · ")));
  FAvisoRodape->setToolTip(avisos.join(QLatin1Char('\n')));
  FAvisoRodape->setVisible(!avisos.isEmpty());
}

void TPaginaStatus::SelecionarCertificado() {
  // Ignored during a run; DefinirOcupado also disables the button then.
  if (EmExecucao()) return;
  try {
    TDFeSSL& ssl = FExecucao->Componentes().ZeltNFe1().SSL();
    const std::string serie = ssl.SelecionarCertificado();
    if (serie.empty()) return;  // cancelled: the earlier choice stays
    const std::string nome = ssl.CertRazaoSocial();
    const std::string cnpj = ssl.CertCNPJ();
    // Stored only after the holder's name and CNPJ were read without raising, so a failure keeps
    // the previous serial and header.
    FNumeroSerie = serie;
    FEmpresa->setText(TextoSeguro(nome, 200) + QStringLiteral(" | ") + QStringLiteral("CNPJ: ") +
                      TextoSeguro(cnpj, 40));
  } catch (const std::exception& ex) {
    // Any std::exception from the picker becomes an error box through the presenter, and the page
    // stays usable.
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
  // The UF label changes only when certificado.Vazio() is false; otherwise it keeps its previous
  // text.
  if (!certificado.Vazio()) FUF->setText(FUFs->currentText());
  // The buttons are disabled before the run starts; AoTerminar or Parar enables them again.
  DefinirOcupado(true);
  FExecucao->Iniciar(std::move(certificado), std::move(opcoes));
}

void TPaginaStatus::Parar() {
  // The buttons are re-enabled here directly rather than through AoTerminar.
  FExecucao->Parar();
  DefinirOcupado(false);
}

void TPaginaStatus::AjustarNavegador() {
  if (EmExecucao()) return;
  try {
    // The quorel:: qualification calls the free function, not this member of the same name.
    quorel::AjustarNavegador();
  } catch (const std::exception& e) {
    // On failure an earlier success text is hidden, so it does not stand beside the error box.
    FStatusIE->setVisible(false);
    FApresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(e.what()));
    return;
  }
  FStatusIE->setText(TextoSeguro(kTextoAjusteNavegador));
  FStatusIE->setVisible(true);
}

void TPaginaStatus::MostrarIcone(TLinha& linha, int indice) {
  // Recorded so IconeDaLinha can report what the row shows.
  linha.IndiceIcone = indice;
  linha.Icone->setIcon(IconeDaLista(indice));
}

void TPaginaStatus::Apresentar(TLinha& linha, int icone, const QString& texto,
                               std::optional<std::uint32_t> cor, const QString& dica) {
  MostrarIcone(linha, icone);
  linha.Rotulo->setText(texto);
  // With nullopt, the label keeps its current colour.
  if (cor) {
    QPalette p = linha.Rotulo->palette();
    const QColor c = CorDoToolkit(*cor);
    p.setColor(QPalette::WindowText,
               c.isValid() ? c : QApplication::palette(linha.Rotulo).color(QPalette::WindowText));
    linha.Rotulo->setPalette(p);
  }
  // The same tooltip goes on the label and the icon, so hovering over either shows it.
  linha.Rotulo->setToolTip(dica);
  linha.Icone->setToolTip(dica);
}

void TPaginaStatus::MostrarLinha(const TResultadoEtapa& l) {
  // Stages indexed past the six rows have no row and are dropped.
  if (Indice(l.Etapa) >= FLinhas.size()) return;  // a family the window does not ask
  TLinha& linha = FLinhas[Indice(l.Etapa)];
  const QString dica = DicaDaLinha(l);
  const auto familia = FamiliaDaEtapa(l.Etapa);
  // Three cases. A non-error outcome, or a stage with no family, shows its own text and colour. An
  // error that was not asked shows the waiting icon in the default colour. Any other error shows
  // the failure icon in red.
  if (l.Desfecho != TDesfecho::deErro || !familia) {
    Apresentar(linha, IconeDoDesfecho(l.Desfecho), TextoSeguro(l.Texto, 300), CorDoDesfecho(l.Desfecho),
               dica);
  } else if (NaoConsultada(l)) {
    Apresentar(linha, kIconeAguardando, TextoFinal(l, *familia), clWindowText, dica);
  } else {
    Apresentar(linha, kIconeFalha, TextoFinal(l, *familia), clRed, dica);
  }
  // Beside the row, never in it: its text, colour and icon stay as designed.
  const bool marca =
      NaoVerificado(l.Servidor) || (l.Etapa == TEtapaVerificacao::evCertificado && l.ForaDaICPBrasil);
  linha.Marca->setVisible(marca);
  // Cleared when the mark is hidden, so an old reason does not stay on it.
  linha.Marca->setToolTip(marca ? dica : QString());
}

void TPaginaStatus::AoTerminar(const TRelatorioVerificacao& r) {
  DefinirOcupado(false);
  // A run that began and ended short: what it never reached says it was not asked, never "under way".
  if (!r.SemCertificado && !r.Cancelada && !r.Concluida) {
    for (const TResultadoEtapa& l : r.Linhas) {
      const auto familia = FamiliaDaEtapa(l.Etapa);
      if (!familia || Indice(l.Etapa) >= FLinhas.size() ||
          (l.Desfecho != TDesfecho::deAguardando && l.Desfecho != TDesfecho::deVerificando))
        continue;
      Apresentar(FLinhas[Indice(l.Etapa)], kIconeAguardando, TextoFinal(l, *familia), clWindowText,
                 ComoDica(QStringLiteral("A verificação terminou antes desta consulta.")));
    }
  }
  // Called at the end of every run, so an empty list clears the previous run's log warning.
  AvisarLogs(r.AvisosLog());
  // Back where the run began: the disabled button had handed the focus on (to the UF list, where
  // typing would change the UF unseen).
  if (isVisible()) FIniciar->setFocus(Qt::OtherFocusReason);
  // Kept before the closing box, which waits for the person.
  emit Verificada(r);
  // A cancelled run shows no box. Otherwise: attention without a certificate, information when
  // complete, error in any other case.
  if (!r.Cancelada) {
    if (r.SemCertificado) {
      FApresentador->Avisar(this, TTipoAviso::taAtencao, TextoSeguro(r.Mensagem));
    } else if (r.Concluida) {
      FApresentador->Avisar(this, TTipoAviso::taInformacao, TextoSeguro(r.Mensagem));
    } else {
      FApresentador->Avisar(this, TTipoAviso::taErro, TextoSeguro(r.Mensagem));
    }
  }
  // Emitted only after Avisar has returned.
  emit VerificacaoTerminada();
}

void TPaginaStatus::DefinirOcupado(bool ocupado) {
  // Disables the certificate, start and browser buttons together; the UF list stays enabled.
  for (QPushButton* b : {FSelecionaCertificado, FIniciar, FIExplorer}) b->setEnabled(!ocupado);
}

}  // namespace quorel::app
