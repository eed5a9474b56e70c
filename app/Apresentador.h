#pragma once
// Everything the window shows modally goes through a presenter: message boxes, the password/PIN
// prompt, the PFX file chooser and the certificate picker. The program uses TApresentadorQt; a test
// puts its own in place to answer without a person.

#include <QString>
#include <optional>
#include <string>

#include "security/TextoSecreto.h"

class QWidget;

namespace quorel {
class TArmazemCertificados;
}

namespace quorel::app {

enum class TTipoAviso { taInformacao, taAtencao, taErro };

class TApresentador {
 public:
  virtual ~TApresentador() = default;

  // A modal box with one OK button; the text is shown as plain text.
  virtual void Avisar(QWidget* pai, TTipoAviso tipo, const QString& texto) = 0;
  // A password (or PIN) typed without echo; nullopt when cancelled. Empty text is an answer.
  virtual std::optional<QString> PedirSenha(QWidget* pai, const QString& titulo, const QString& pergunta) = 0;
  // A .pfx/.p12 file to import; empty when cancelled.
  virtual QString EscolherArquivoPFX(QWidget* pai) = 0;
  // The certificate picker over the store (TDialogoCertificado, which may import a PFX); the
  // chosen serial number, empty when cancelled.
  virtual std::string EscolherCertificado(QWidget* pai, TArmazemCertificados& armazem);
};

// PedirSenha's answer as a secret, in UTF-8; the answer's text and the bytes on the way are wiped.
TTextoSecreto SegredoDaResposta(QString& resposta);

// Qt's own boxes: QMessageBox, QInputDialog, QFileDialog.
class TApresentadorQt : public TApresentador {
 public:
  void Avisar(QWidget* pai, TTipoAviso tipo, const QString& texto) override;
  std::optional<QString> PedirSenha(QWidget* pai, const QString& titulo, const QString& pergunta) override;
  QString EscolherArquivoPFX(QWidget* pai) override;
};

}  // namespace quorel::app
