#pragma once
// The main window: the designed status console (header, the two glow buttons, the six result rows,
// the UF list and the browser-settings group, the footer) over the verification chain of
// verificacao/. The window only presents: every decision of the chain stays in TVerificacao.
//
// A run goes on a worker thread; each row change and the end are queued back to the GUI thread, so
// the window keeps painting and answering while the internet probe and the status calls wait. Both
// buttons and the browser action are disabled during a run. A password or PIN the worker needs is
// asked here through TPedidoSenha. Every modal box goes through the presenter.

#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "app/Aparencia.h"
#include "app/Apresentador.h"
#include "app/PedidoSenha.h"
#include "historico/TAlertas.h"
#include "historico/TGravadorHistorico.h"
#include "verificacao/TComponentesVerificacao.h"
#include "verificacao/TVerificacao.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QSystemTrayIcon;
class QThread;
class QTimer;
class QToolButton;

namespace quorel::app {

class TAbaHistorico;
class TAbaPanorama;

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

// While "Monitorar" is on, the panorama runs a round this often.
inline constexpr int kIntervaloMonitorMs = 5 * 60 * 1000;

class TJanelaPrincipal : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargura = 653;
  static constexpr int kAltura = 304;
  static constexpr int kAtrasoInformacaoMs = 2000;
  static constexpr int kIndiceUFInicial = 9;  // "MA"
  // The information box shown once, two seconds after start.
  static const QString& TextoInformacao();

  explicit TJanelaPrincipal(TOpcoesJanela Opcoes = {}, QWidget* Pai = nullptr);
  ~TJanelaPrincipal() override;

  // "&Selecionar Certificado": the picker through ZeltNFe1's facade; the header shows the holder.
  void SelecionarCertificado();
  // "&Iniciar Verificação": starts a run on the worker thread (nothing while one is running).
  void IniciarVerificacao();
  // "Ajustar SSL/TLS IExplorer": writes the four browser settings.
  void AjustarNavegador();

  bool EmExecucao() const { return static_cast<bool>(FTrabalho); }
  // The serial number kept for the next run (empty: no certificate chosen).
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  // The image-list index a row shows.
  int IconeDaLinha(TEtapaVerificacao e) const;
  QLabel* RotuloDaLinha(TEtapaVerificacao e) const {
    return Indice(e) < FLinhas.size() ? FLinhas[Indice(e)].Rotulo : nullptr;
  }
  // The trust mark beside a row (hidden unless there is something to say; the reason in its tooltip).
  QLabel* MarcaDaLinha(TEtapaVerificacao e) const { return FLinhas[Indice(e)].Marca; }
  TComponentesVerificacao& Componentes() { return FComponentes; }
  const std::filesystem::path& PastaLogs() const { return FPastaLogs; }
  TAbaPanorama& Panorama() { return *FPanorama; }
  TAbaHistorico& Historico() { return *FHistorico; }
  // The history file the window writes (empty: off).
  const std::filesystem::path& ArquivoHistorico() const { return FArquivoHistorico; }

 signals:
  // A run ended: the worker finished and its closing box was closed.
  void VerificacaoTerminada();
  // While monitoring, a service changed state; also shown as a tray notification.
  void Alerta(const QString& Titulo, const QString& Texto);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  struct TLinha {
    QToolButton* Icone = nullptr;
    QLabel* Rotulo = nullptr;
    QLabel* Marca = nullptr;  // "⚠": the server did not prove itself, or the certificate is not ICP-Brasil
    int IndiceIcone = kIconeAguardando;
  };

  QWidget* MontarPaginaStatus();
  void MontarLinhas(QWidget* grupo);
  QWidget* MontarGrupoConfiguracao(QWidget* pagina);
  void PrepararComponentes();
  void MostrarLinha(const TResultadoEtapa& l);
  void MostrarIcone(TLinha& linha, int indice);
  void AoFim(const TRelatorioVerificacao& r);
  void AoTerminarTrabalho();
  void TalvezTerminar();
  void DefinirOcupado(bool ocupado);
  void EsperarTrabalho();
  std::optional<TTextoSecreto> PerguntarSenha(const TItemArmazem& c);
  void PrepararHistorico();
  void RegistrarHistorico(const std::vector<historico::TRegistroHistorico>& registros);
  void AvisarHistorico(const std::string& m);
  void Monitorar(bool ligado);

  TOpcoesJanela FOpcoes;
  std::shared_ptr<TApresentador> FApresentador;
  std::filesystem::path FPastaLogs;
  std::filesystem::path FPastaSchemas;
  TComponentesVerificacao FComponentes;
  std::unique_ptr<TVerificacao> FCadeia;
  TPedidoSenha FPedidoSenha;
  std::unique_ptr<QThread> FTrabalho;
  std::stop_source FParada;  // of the run under way
  bool FFimPendente = false;
  bool FFechando = false;
  bool FMostrada = false;

  // The state the design kept in hidden controls.
  std::string FNumeroSerie;  // edtNumSerie

  std::filesystem::path FArquivoHistorico;
  std::unique_ptr<historico::TGravadorHistorico> FGravador;
  historico::TAlertas FAlertas;
  QTimer* FMonitor = nullptr;
  QSystemTrayIcon* FBandeja = nullptr;

  QTabWidget* FAbas = nullptr;
  TAbaPanorama* FPanorama = nullptr;
  TAbaHistorico* FHistorico = nullptr;
  QLabel* FAvisoHistorico = nullptr;
  QLabel* FEmpresa = nullptr;
  QPushButton* FSelecionaCertificado = nullptr;
  QPushButton* FIniciar = nullptr;
  // The designed rows: internet, certificate and the four default families; the chain's other rows
  // (families the window does not ask) have none.
  std::array<TLinha, 6> FLinhas{};
  QComboBox* FUFs = nullptr;
  QLabel* FUF = nullptr;
  QPushButton* FIExplorer = nullptr;
  QLabel* FStatusIE = nullptr;
};

}  // namespace quorel::app
