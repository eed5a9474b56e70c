/*
 * Implements the presenter's Qt dialogs: message boxes, the password prompt, the PFX file picker
 * and the certificate chooser. It also turns a typed answer into a TTextoSecreto, overwriting both
 * the UTF-8 copy and the caller's QString.
 */
#include "app/Apresentador.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "app/DialogoCertificado.h"

namespace quorel::app {

std::string TApresentador::EscolherCertificado(QWidget* pai, TArmazemCertificados& armazem) {
  TDialogoCertificado dialogo(armazem, *this, pai);
  // A cancelled dialog gives an empty serial, the same value Preparar treats as "no certificate".
  if (dialogo.exec() != QDialog::Accepted) return {};
  return dialogo.NumeroSerieEscolhido();
}

// The QString is taken by non-const reference so its characters can be overwritten once the secret
// holds a copy.
TTextoSecreto SegredoDaResposta(QString& resposta) {
  QByteArray utf8 = resposta.toUtf8();
  TTextoSecreto s(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  // The temporary UTF-8 buffer is wiped before it is freed.
  ApagarBytes(utf8.data(), static_cast<std::size_t>(utf8.size()));
  resposta.fill(QChar(0));
  return s;
}

void TApresentadorQt::Avisar(QWidget* pai, TTipoAviso tipo, const QString& texto) {
  QMessageBox::Icon icone = QMessageBox::Information;
  if (tipo == TTipoAviso::taAtencao) icone = QMessageBox::Warning;
  if (tipo == TTipoAviso::taErro) icone = QMessageBox::Critical;
  QMessageBox caixa(icone, QStringLiteral("Quorel"), texto, QMessageBox::Ok, pai);
  caixa.setTextFormat(Qt::PlainText);  // server and exception texts are never rich text
  caixa.exec();
}

std::optional<QString> TApresentadorQt::PedirSenha(QWidget* pai, const QString& titulo,
                                                   const QString& pergunta) {
  bool ok = false;
  QString senha = QInputDialog::getText(pai, titulo, pergunta, QLineEdit::Password, QString(), &ok);
  // Cancel gives nullopt; an accepted empty entry stays an empty QString, so callers can tell the
  // two apart.
  if (!ok) return std::nullopt;
  return senha;
}

QString TApresentadorQt::EscolherArquivoPFX(QWidget* pai) {
  // Returns an empty string when the user cancels.
  return QFileDialog::getOpenFileName(
      pai, QStringLiteral("Importar certificado A1"), QString(),
      QStringLiteral("Certificados PKCS#12 (*.pfx *.p12);;Todos os arquivos (*)"));
}

}  // namespace quorel::app
