#pragma once
// The window's history writes, off the GUI thread: each run's rows are queued and written in order on
// a background job (app/Tarefa.h) through TGravadorHistorico, which never fails a check. A file that
// cannot be kept, and its recovery, are told once each.

#include <QObject>
#include <QString>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Tarefa.h"
#include "historico/TGravadorHistorico.h"

namespace quorel::app {

class TGravacaoHistorico : public QObject {
  Q_OBJECT
 public:
  // An empty path turns the history off.
  explicit TGravacaoHistorico(std::filesystem::path Arquivo, QObject* Pai = nullptr);
  ~TGravacaoHistorico() override;

  const std::filesystem::path& Arquivo() const { return FArquivo; }
  // Queues a run's rows; nothing when the history is off or there are none.
  void Registrar(std::vector<historico::TRegistroHistorico> Registros);
  // Rows are queued or being written.
  bool Ocupada() const { return FTarefa.EmExecucao() || !FFila.empty(); }

 signals:
  // A run's rows were kept.
  void Gravado();
  // Everything queued was written (or could not be): nothing is left to do.
  void Ociosa();
  // The file cannot be kept (or is kept again): the message, once per change.
  void Aviso(const QString& Texto);

 private:
  void Proxima();

  std::filesystem::path FArquivo;
  std::unique_ptr<historico::TGravadorHistorico> FGravador;  // touched by the job only
  std::deque<std::vector<historico::TRegistroHistorico>> FFila;
  TTarefa FTarefa;
};

}  // namespace quorel::app
