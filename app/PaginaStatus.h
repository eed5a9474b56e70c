#pragma once
// The "Status" page: the designed status console (header, the two glow buttons, the six result rows,
// the UF list and the browser-settings group, the footer) and its runs of the verification chain
// (app/ExecucaoCadeia.h). The page only presents: every decision of the chain stays in TVerificacao.
// Both buttons and the browser action are disabled during a run, and the focus goes back to
// "Iniciar Verificação" when it ends; every modal box goes through the presenter. When a run ends,
// every row is final: a call that failed says so, a check never made says it was not asked.

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Aparencia.h"
#include "app/ExecucaoCadeia.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace quorel::app {

class TApresentador;
class TInteracaoJanela;

// Internet, certificate and the four default families.
inline constexpr std::size_t kLinhasDesenhadas = 6;

class TPaginaStatus : public QWidget {
  Q_OBJECT
 public:
  TPaginaStatus(TExecucaoCadeia::TAjustes Ajustes, std::shared_ptr<TApresentador> Apresentador,
                std::shared_ptr<TInteracaoJanela> Interacao, QWidget* Pai = nullptr);

  // "&Selecionar Certificado": the picker through ZeltNFe1's facade; the header shows the holder.
  void SelecionarCertificado();
  // "&Iniciar Verificação": starts a run (nothing while one is running).
  void IniciarVerificacao();
  // "Ajustar SSL/TLS IExplorer": writes the browser settings.
  void AjustarNavegador();
  // Ends the run under way at once; its end is not told (the window is closing).
  void Parar();

  bool EmExecucao() const { return FExecucao->EmExecucao(); }
  // The serial number kept for the next run (empty: no certificate chosen).
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  TExecucaoCadeia& Execucao() { return *FExecucao; }
  // The image-list index a row shows.
  // The row's picture, label and trust mark (hidden unless there is something to say; the reason in
  // its tooltip); a family the window does not ask has no row: waiting, nullptr.
  int IconeDaLinha(TEtapaVerificacao e) const {
    return Indice(e) < FLinhas.size() ? FLinhas[Indice(e)].IndiceIcone : kIconeAguardando;
  }
  QLabel* RotuloDaLinha(TEtapaVerificacao e) const {
    return Indice(e) < FLinhas.size() ? FLinhas[Indice(e)].Rotulo : nullptr;
  }
  QLabel* MarcaDaLinha(TEtapaVerificacao e) const {
    return Indice(e) < FLinhas.size() ? FLinhas[Indice(e)].Marca : nullptr;
  }
  // The first control to hold the focus (FormShow).
  QWidget* PrimeiroFoco() const;
  // The history cannot be kept: said in the footer; the designed credit stays beside it.
  void AvisarHistorico(const QString& Texto);
  // Why logs of the last run or panorama round could not be kept (empty: every one was): said once
  // in the footer, beside a history warning.
  void AvisarLogs(const std::vector<std::string>& Avisos);

 signals:
  // A run ended: its report, before the closing box waits for the person.
  void Verificada(const quorel::TRelatorioVerificacao& Relatorio);
  // A run ended and its closing box was closed.
  void VerificacaoTerminada();

 private:
  struct TLinha {
    QToolButton* Icone = nullptr;
    QLabel* Rotulo = nullptr;
    QLabel* Marca = nullptr;  // "⚠": the server did not prove itself, or the certificate is not ICP-Brasil
    int IndiceIcone = kIconeAguardando;
  };

  void MontarLinhas(QWidget* grupo);
  QWidget* MontarGrupoConfiguracao();
  void MostrarLinha(const TResultadoEtapa& l);
  void MostrarIcone(TLinha& linha, int indice);
  // The row's picture, text and colour (nullopt: the one it has) and its tooltip.
  void Apresentar(TLinha& linha, int icone, const QString& texto, std::optional<std::uint32_t> cor,
                  const QString& dica);
  void AtualizarRodape();
  void AoTerminar(const TRelatorioVerificacao& r);
  void DefinirOcupado(bool ocupado);

  std::shared_ptr<TApresentador> FApresentador;
  TExecucaoCadeia* FExecucao = nullptr;
  std::string FNumeroSerie;            // edtNumSerie
  QString FAvisoHistorico, FAvisoLog;  // the footer's warnings

  QLabel* FEmpresa = nullptr;
  QPushButton* FSelecionaCertificado = nullptr;
  QPushButton* FIniciar = nullptr;
  // The designed rows: internet, certificate and the four default families.
  std::array<TLinha, kLinhasDesenhadas> FLinhas{};
  QComboBox* FUFs = nullptr;
  QLabel* FUF = nullptr;
  QPushButton* FIExplorer = nullptr;
  QLabel* FStatusIE = nullptr;
  QLabel* FAvisoRodape = nullptr;
};

}  // namespace quorel::app
