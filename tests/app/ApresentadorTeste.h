#pragma once
// A presenter that answers for the person: records every box, answers password prompts from a
// queue, names the PFX file to import, and either returns a serial number from the picker or lets
// the real picker dialog run (a test then drives it).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Apresentador.h"

namespace quorel::teste {

struct TAviso {
  app::TTipoAviso Tipo;
  QString Texto;
};

class TApresentadorTeste : public app::TApresentador {
 public:
  void Avisar(QWidget* pai, app::TTipoAviso tipo, const QString& texto) override;
  std::optional<QString> PedirSenha(QWidget* pai, const QString& titulo, const QString& pergunta) override;
  QString EscolherArquivoPFX(QWidget* pai) override;
  std::string EscolherCertificado(QWidget* pai, TArmazemCertificados& armazem) override;

  // Boxes shown, in order.
  std::vector<TAviso> Avisos;
  // Answers to password prompts, in order; an empty queue answers "cancel".
  QStringList Senhas;
  int SenhasPedidas = 0;
  // Runs on each password prompt before it is answered (the person typing).
  std::function<void()> AoPedirSenha;
  QString ArquivoPFX;
  // When set, the picker returns this without a dialog; otherwise the real dialog runs.
  std::optional<std::string> SerieEscolhida;

  // How many boxes carried exactly this text.
  int Contar(const QString& texto) const;
};

}  // namespace quorel::teste
