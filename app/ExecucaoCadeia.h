#pragma once
// The Status page's runs: the window's components and the verification chain over them, each run on
// a background job (app/Tarefa.h). Every visible change of a row and the end of a run reach the GUI
// thread as signals; a stop (Parar, or the window closing) ends the calls under way at once and drops
// the run's end. The chain decides; this only carries its rows.

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Tarefa.h"
#include "verificacao/TComponentesVerificacao.h"
#include "verificacao/TVerificacao.h"

namespace quorel::app {

class TInteracaoJanela;

class TExecucaoCadeia : public QObject {
  Q_OBJECT
 public:
  struct TAjustes {
    std::filesystem::path PastaLogs;
    std::filesystem::path PastaSchemas;
    std::string IniServicos;  // a services INI that replaces the embedded address tables
    std::string HostSonda;    // internet probe "host[:port]"; empty: QUOREL_PROBE_HOST or the default
    long TempoLimiteMs = 0;   // time-out of each status call; 0 keeps the configured one
  };

  TExecucaoCadeia(TAjustes Ajustes, std::shared_ptr<TInteracaoJanela> Interacao, QObject* Pai = nullptr);
  ~TExecucaoCadeia() override;

  // The window's components (ZeltNFe1's facade picks the certificate). Not to be touched during a run.
  TComponentesVerificacao& Componentes() { return FComponentes; }
  // Points the components' paths into Logs and Schemas (the window's FormShow).
  void DefinirPastas();

  // Starts a run on its own thread (nothing while one runs).
  void Iniciar(TCertificadoEscolhido Certificado, TOpcoesVerificacao Opcoes);
  bool EmExecucao() const { return FTarefa.EmExecucao(); }
  // Ends the run under way now: its calls are cut short and its end is not told.
  void Parar();

 signals:
  void Linha(const quorel::TResultadoEtapa& Linha);
  // The run ended (its thread too).
  void Terminada(const quorel::TRelatorioVerificacao& Relatorio);

 private:
  TAjustes FAjustes;
  std::shared_ptr<TInteracaoJanela> FInteracao;
  TComponentesVerificacao FComponentes;
  std::unique_ptr<TVerificacao> FCadeia;
  TTarefa FTarefa;
};

}  // namespace quorel::app
