/*
 * Shows the store's certificates in a single-selection list and records the chosen serial number
 * when accepted. The constructor builds the list and buttons, then calls Recarregar. Recarregar
 * reads the store into FItens and fills one row per item, storing each row's index into FItens as
 * UserRole data on the holder column; accept reads that index back. An import asks the presenter
 * for a file and then a password, passes both to the store through Importar, and reloads with the
 * new serial selected. Store errors are shown through the presenter and never raised out of the
 * dialog.
 */
#include "app/DialogoCertificado.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/Aparencia.h"
#include "app/Apresentador.h"
#include "verificacao/TValidadeCertificado.h"
#include "xml/Fuso.h"

namespace quorel::app {

namespace {
// Column indices in header order. kNumColunas counts them and bounds the loops that colour and
// resize columns.
enum TColuna { ccTitular, ccCNPJ, ccEmissor, ccValidade, ccTipo, kNumColunas };
}

TDialogoCertificado::TDialogoCertificado(TArmazemCertificados& Armazem, TApresentador& Apresentador,
                                         QWidget* Pai)
    : QDialog(Pai), FArmazem(Armazem), FApresentador(Apresentador) {
  setObjectName(QStringLiteral("DialogoCertificado"));
  setWindowTitle(QString::fromUtf8(kTitulo));
  setModal(true);
  resize(640, 300);

  auto* layout = new QVBoxLayout(this);
  auto* instrucao = new QLabel(QString::fromUtf8(kInstrucao), this);
  layout->addWidget(instrucao);

  FLista = new QTreeWidget(this);
  FLista->setObjectName(QStringLiteral("ListaCertificados"));
  FLista->setRootIsDecorated(false);
  FLista->setSelectionMode(QAbstractItemView::SingleSelection);
  FLista->setHeaderLabels({QStringLiteral("Titular"), QStringLiteral("CNPJ"), QStringLiteral("Emissor"),
                           QStringLiteral("Validade"), QStringLiteral("Tipo")});
  FLista->header()->setStretchLastSection(false);
  // Only the holder column stretches; the others are sized to their contents after each reload.
  FLista->header()->setSectionResizeMode(ccTitular, QHeaderView::Stretch);
  layout->addWidget(FLista);

  auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FOk = botoes->button(QDialogButtonBox::Ok);
  botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  FImportar = botoes->addButton(QStringLiteral("&Importar arquivo PFX..."), QDialogButtonBox::ActionRole);
  FImportar->setObjectName(QStringLiteral("ImportarPFX"));
  layout->addWidget(botoes);

  connect(botoes, &QDialogButtonBox::accepted, this, &TDialogoCertificado::accept);
  connect(botoes, &QDialogButtonBox::rejected, this, &TDialogoCertificado::reject);
  connect(FImportar, &QPushButton::clicked, this, &TDialogoCertificado::AoImportar);
  connect(FLista, &QTreeWidget::itemSelectionChanged, this, &TDialogoCertificado::AtualizarOk);
  // A double click goes through the overridden accept, which still checks the selection and the
  // stored index.
  connect(FLista, &QTreeWidget::itemDoubleClicked, this, &TDialogoCertificado::accept);

  Recarregar();
}

void TDialogoCertificado::Recarregar(const std::string& Selecionar) {
  FLista->clear();
  try {
    // If listing fails, the list stays empty and the error is shown. The dialog still opens, with
    // OK disabled, so only import or cancel remain.
    FItens = FArmazem.Listar();
  } catch (const std::exception& e) {
    FItens.clear();
    FApresentador.Avisar(this, TTipoAviso::taErro, TextoSeguro(e.what()));
  }
  // One moment is taken before the loop, so every row's validity is judged against the same time.
  const TDataHora agora = TDataHora::Agora();
  for (std::size_t i = 0; i < FItens.size(); ++i) {
    const TItemArmazem& c = FItens[i];
    const TValidadeCertificado validade = AvaliarValidade(c.DataVenc, agora, c.DataInicio);
    auto* linha = new QTreeWidgetItem(FLista);
    // The subject name is used when the holder name is empty; the issuer column falls back the
    // same way.
    linha->setText(ccTitular, TextoSeguro(c.RazaoSocial.empty() ? c.SubjectName : c.RazaoSocial, 200));
    linha->setText(ccCNPJ, TextoSeguro(c.CNPJ, 40));
    linha->setText(ccEmissor, TextoSeguro(c.Certificadora.empty() ? c.IssuerName : c.Certificadora, 200));
    linha->setText(ccValidade, QString::fromStdString(DataBR(c.DataVenc)) +
                                   (validade.Vencido          ? QStringLiteral(" (vencido)")
                                    : validade.AindaNaoValido ? QStringLiteral(" (ainda não válido)")
                                                              : QString()));
    if (validade.AindaNaoValido)
      linha->setToolTip(ccValidade, QStringLiteral("Certificado ainda não válido: ") +
                                        QString::fromStdString(validade.TextoInicio()));
    linha->setText(ccTipo,
                   c.Tipo == TSSLTipoCertificado::tpcA3 ? QStringLiteral("A3") : QStringLiteral("A1"));
    // The row's position in FItens. accept reads it back to find the serial number.
    linha->setData(ccTitular, Qt::UserRole, static_cast<qulonglong>(i));
    linha->setToolTip(ccTitular, TextoSeguro(c.SubjectName, 400) + QStringLiteral("\nSérie: ") +
                                     QString::fromStdString(c.NumeroSerie));
    // Rows that Utilizavel rejects are red in every column but can still be selected.
    if (!validade.Utilizavel()) {
      for (int col = 0; col < kNumColunas; ++col) linha->setForeground(col, QColor(Qt::red));
    }
    // After an import, the new certificate's row is selected. With single selection, a later match
    // would replace an earlier one.
    if (!Selecionar.empty() && c.NumeroSerie == Selecionar) linha->setSelected(true);
  }
  for (int col = ccCNPJ; col < kNumColunas; ++col) FLista->resizeColumnToContents(col);
  // If nothing was selected, the first row is, so OK is enabled whenever the list has at least one
  // row.
  if (FLista->selectedItems().isEmpty() && FLista->topLevelItemCount() > 0)
    FLista->topLevelItem(0)->setSelected(true);
  AtualizarOk();
}

bool TDialogoCertificado::Importar(const QString& Arquivo, std::string_view Senha) {
  try {
    const TItemArmazem novo = FArmazem.ImportarPFX(Arquivo.toStdString(), Senha);
    // The whole store is listed again, so the new item's index comes from the same listing as the
    // other rows.
    Recarregar(novo.NumeroSerie);
    return true;
  } catch (const std::exception& e) {
    FApresentador.Avisar(this, TTipoAviso::taErro, TextoSeguro(e.what()));
    return false;
  }
}

void TDialogoCertificado::AoImportar() {
  const QString arquivo = FApresentador.EscolherArquivoPFX(this);
  // An empty path means the file chooser was cancelled; no password is asked and nothing is
  // imported.
  if (arquivo.isEmpty()) return;
  std::optional<QString> senha = FApresentador.PedirSenha(
      this, QStringLiteral("Importar certificado A1"),
      QStringLiteral("Senha do arquivo ") + arquivo.section(QLatin1Char('/'), -1) + QLatin1Char(':'));
  if (!senha) return;
  // The secret is a temporary that lasts until the end of this statement, which covers the whole
  // Importar call that uses its text.
  Importar(arquivo, SegredoDaResposta(*senha).Texto());
}

void TDialogoCertificado::AtualizarOk() {
  // Kept in step with the selection, so OK cannot be pressed without a row.
  FOk->setEnabled(!FLista->selectedItems().isEmpty());
}

void TDialogoCertificado::accept() {
  const QList<QTreeWidgetItem*> sel = FLista->selectedItems();
  if (sel.isEmpty()) return;
  // The index stored by Recarregar. If it is not below FItens' size, the dialog stays open and
  // nothing is chosen.
  const auto i = sel.front()->data(ccTitular, Qt::UserRole).toULongLong();
  if (i >= FItens.size()) return;
  FEscolhido = FItens[i].NumeroSerie;
  QDialog::accept();
}

}  // namespace quorel::app
