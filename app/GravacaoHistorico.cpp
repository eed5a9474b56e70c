/*
 * Queues batches of history rows and writes them one batch at a time on FTarefa. Proxima starts
 * the next batch when the job is idle, and again at the end of each job, so batches are written in
 * the order they were queued. The writer's warnings are relayed to the GUI thread as Aviso.
 */
#include "app/GravacaoHistorico.h"

#include "app/Aparencia.h"

namespace quorel::app {

TGravacaoHistorico::TGravacaoHistorico(std::filesystem::path Arquivo, QObject* Pai)
    : QObject(Pai), FArquivo(std::move(Arquivo)) {
  FGravador = std::make_unique<historico::TGravadorHistorico>(FArquivo, [this](const std::string& m) {
    const QString texto = TextoSeguro(m, 300);
    QMetaObject::invokeMethod(
        this, [this, texto] { emit Aviso(texto); }, Qt::QueuedConnection);
  });
}

TGravacaoHistorico::~TGravacaoHistorico() {
  FTarefa.Parar();  // a write under way ends whole; what is still queued is dropped
}

void TGravacaoHistorico::Registrar(std::vector<historico::TRegistroHistorico> Registros) {
  if (FArquivo.empty() || Registros.empty()) return;
  FFila.push_back(std::move(Registros));
  Proxima();
}

void TGravacaoHistorico::Proxima() {
  if (FTarefa.EmExecucao() || FFila.empty()) return;
  std::vector<historico::TRegistroHistorico> registros = std::move(FFila.front());
  FFila.pop_front();
  FTarefa.Iniciar(
      this,
      [this, registros = std::move(registros)](std::stop_token) { return FGravador->Registrar(registros); },
      [this](bool gravado) {
        if (gravado) emit Gravado();
        Proxima();
        // Checked after Proxima: if another batch was started, Ociosa waits for that batch's end.
        if (!Ocupada()) emit Ociosa();
      });
}

}  // namespace quorel::app
