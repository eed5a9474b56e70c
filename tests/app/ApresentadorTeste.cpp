/*
 * Stands in for the person in window tests: every box is recorded in order, password prompts are
 * counted and answered from a queue after an optional hook, the PFX choice returns a set path, and
 * the certificate picker returns a set serial number or falls back to the real dialog.
 */
#include "tests/app/ApresentadorTeste.h"

namespace quorel::teste {

void TApresentadorTeste::Avisar(QWidget*, app::TTipoAviso tipo, const QString& texto) {
  Avisos.push_back({tipo, texto});
}

std::optional<QString> TApresentadorTeste::PedirSenha(QWidget*, const QString&, const QString&) {
  // Counted before the answer, so a cancelled prompt is counted too.
  ++SenhasPedidas;
  // Runs before the queue is read, so it can change Senhas for this very prompt.
  if (AoPedirSenha) AoPedirSenha();
  // An empty queue answers as a cancel.
  if (Senhas.isEmpty()) return std::nullopt;
  // Each answer is used once.
  return Senhas.takeFirst();
}

QString TApresentadorTeste::EscolherArquivoPFX(QWidget*) {
  return ArquivoPFX;
}

std::string TApresentadorTeste::EscolherCertificado(QWidget* pai, TArmazemCertificados& armazem) {
  if (SerieEscolhida) return *SerieEscolhida;
  // No serial set: the base presenter's picker runs.
  return app::TApresentador::EscolherCertificado(pai, armazem);
}

int TApresentadorTeste::Contar(const QString& texto) const {
  int n = 0;
  // The comparison adds 1 for each exact match.
  for (const TAviso& a : Avisos) n += a.Texto == texto;
  return n;
}

}  // namespace quorel::teste
