#pragma once
// The main window: the tabs "Status" (the designed status console, app/PaginaStatus.h), "Panorama"
// and "Histórico", assembled with the window's history writer and monitor. Each part does its own
// work off the GUI thread (app/Tarefa.h); this only builds them and wires them together.

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Aparencia.h"
#include "app/Apresentador.h"
#include "app/Monitor.h"
#include "app/PaginaStatus.h"

class QLabel;
class QTabWidget;

namespace quorel::app {

class TAbaHistorico;
class TAbaPanorama;
class TGravacaoHistorico;
class TInteracaoJanela;

struct TOpcoesJanela {
  std::filesystem::path PastaLogs{};  // empty: beside the program when writable, else the user's data folder
  std::filesystem::path PastaSchemas{};  // empty: PastaDosSchemas()
  std::string IniServicos{};             // a services INI that replaces the embedded address tables
  std::string HostSonda{};  // internet probe "host[:port]"; empty: QUOREL_PROBE_HOST or the default
  long TempoLimiteMs = 0;   // time-out of each status call; 0 keeps the configured one
  std::shared_ptr<TApresentador> Apresentador{};  // null: Qt's own boxes
  // Every check of the window is kept here; empty: $XDG_DATA_HOME/quorel/historico.sqlite.
  std::filesystem::path ArquivoHistorico{};
  bool SemHistorico = false;
};

class TJanelaPrincipal : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargura = 653;
  static constexpr int kAltura = 304;
  static constexpr int kAtrasoInformacaoMs = 2000;
  // The information box shown once, two seconds after start.
  static const QString& TextoInformacao();

  explicit TJanelaPrincipal(TOpcoesJanela Opcoes = {}, QWidget* Pai = nullptr);
  ~TJanelaPrincipal() override;

  void SelecionarCertificado() { FStatus->SelecionarCertificado(); }
  void IniciarVerificacao() { FStatus->IniciarVerificacao(); }
  void AjustarNavegador() { FStatus->AjustarNavegador(); }

  bool EmExecucao() const { return FStatus->EmExecucao(); }
  const std::string& NumeroSerie() const { return FStatus->NumeroSerie(); }
  int IconeDaLinha(TEtapaVerificacao e) const { return FStatus->IconeDaLinha(e); }
  QLabel* RotuloDaLinha(TEtapaVerificacao e) const { return FStatus->RotuloDaLinha(e); }
  QLabel* MarcaDaLinha(TEtapaVerificacao e) const { return FStatus->MarcaDaLinha(e); }
  TComponentesVerificacao& Componentes() { return FStatus->Execucao().Componentes(); }
  const std::filesystem::path& PastaLogs() const { return FPastaLogs; }
  TPaginaStatus& Status() { return *FStatus; }
  TAbaPanorama& Panorama() { return *FPanorama; }
  TAbaHistorico& Historico() { return *FHistorico; }
  TMonitor& Monitor() { return *FMonitor; }
  TGravacaoHistorico& Gravacao() { return *FGravacao; }
  // The history file the window writes (empty: off).
  const std::filesystem::path& ArquivoHistorico() const;

 signals:
  // A run ended: its thread finished and its closing box was closed.
  void VerificacaoTerminada();
  // While monitoring, a service changed state; also shown as a tray notification.
  void Alerta(const QString& Titulo, const QString& Texto);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void MontarHistorico();
  void AvisarHistorico(const QString& texto);
  void Parar();

  TOpcoesJanela FOpcoes;
  std::shared_ptr<TApresentador> FApresentador;
  std::shared_ptr<TInteracaoJanela> FInteracao;
  std::filesystem::path FPastaLogs;
  std::filesystem::path FPastaSchemas;
  bool FMostrada = false;

  QTabWidget* FAbas = nullptr;
  TPaginaStatus* FStatus = nullptr;
  TAbaPanorama* FPanorama = nullptr;
  TAbaHistorico* FHistorico = nullptr;
  TGravacaoHistorico* FGravacao = nullptr;
  TMonitor* FMonitor = nullptr;
};

}  // namespace quorel::app
