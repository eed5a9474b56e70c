#pragma once
// The "Panorama" tab: the 27 UFs × the families of the panorama engine (verificacao/TPanorama) for the
// certificate chosen on the Status tab and the environment chosen here, drawn by a table view over
// TModeloPanorama, by UF or grouped by authoriser. The grid takes the focus and moves by arrows; the
// cell under the cursor is told in full in the details pane (Enter shows it in a box too). Which
// families it shows is the person's choice, kept between sessions (QSettings). "Atualizar" runs a
// round on a background job (app/Tarefa.h); the engine keeps the rate rules (an endpoint is not asked
// twice within 3 minutes, nor for an hour after cStat 656), and a round that could ask nothing again
// says so instead of looking fresh.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ModeloPanorama.h"
#include "app/Tarefa.h"
#include "verificacao/TPanorama.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace quorel::app {

class TApresentador;
class TInteracaoJanela;

class TAbaPanorama : public QWidget {
  Q_OBJECT
 public:
  // What the tab takes from the window: the chosen serial number, the components' settings (folders,
  // services INI, time-out; the certificate is filled in here), the probe host, the presenter and
  // the password/PIN prompt.
  struct TContexto {
    std::function<std::string()> NumeroSerie;
    TAjustesComponentes Ajustes;
    std::string Sonda;
    std::shared_ptr<TApresentador> Apresentador;
    std::shared_ptr<TInteracaoJanela> Interacao;
  };

  explicit TAbaPanorama(TContexto Contexto, QWidget* Pai = nullptr);
  ~TAbaPanorama() override;

  // "Atualizar": one round on a background job; asked again during a round, that round's calls end
  // at once and a fresh round follows.
  void Atualizar();
  bool EmExecucao() const { return FTarefa.EmExecucao(); }
  // Ends the round under way now; nothing of it is shown.
  void Parar() { FTarefa.Parar(); }
  TModeloPanorama* Modelo() const { return FModelo; }
  QTableView* Vista() const { return FVista; }
  // The families shown and asked (the person's choice; the default ones at first).
  TConjuntoFamilias FamiliasEscolhidas() const;
  void EscolherFamilias(TConjuntoFamilias Familias);
  void Agrupar(TAgrupamento a);
  // The last round's result; null before the first round or when the last one could not be made.
  const TResultadoPanorama* UltimoResultado() const;
  TdoxTipoAmbiente AmbienteDoPanorama() const { return FAmbienteDoPanorama; }
  // The image-list index a cell shows in the UF view (-1: none).
  int IconeDaCelula(std::size_t uf, TFamiliaStatus f) const { return FModelo->IconeDaCelula(uf, f); }

 signals:
  void RodadaTerminada();

 private:
  // What a round's job hands back: the result, or why there is none.
  struct TRodada {
    std::optional<TResultadoPanorama> Resultado;
    std::optional<TAutorizadoras> Autorizadoras;
    std::optional<std::string> Erro;
  };
  QWidget* MontarLegenda();
  void AoTerminar(TRodada r);
  void MostrarResultado(const TResultadoPanorama& r);
  void MostrarDetalhes();
  bool Preparar();
  void AjustarVista();
  // The check box: strict mode written to internet-settings.ini (the transport reads it on every post).
  void GravarVerificarServidor(bool v);

  TContexto FContexto;
  std::unique_ptr<TPanorama> FPanorama;  // touched by the round's job only while it runs
  std::string FSerieDoPanorama;
  TdoxTipoAmbiente FAmbienteDoPanorama = TdoxTipoAmbiente::taProducao;
  TConjuntoFamilias FFamiliasDoPanorama;
  bool FTemAutorizadoras = false;
  TTarefa FTarefa;
  bool FRepetir = false;
  std::optional<TResultadoPanorama> FUltimo;

  QComboBox* FAmbiente = nullptr;
  QPushButton* FAtualizar = nullptr;
  QCheckBox* FVerificarServidor = nullptr;
  QRadioButton* FPorUF = nullptr;
  QRadioButton* FPorAutorizadora = nullptr;
  QToolButton* FFamilias = nullptr;
  QLabel* FResumo = nullptr;
  QLabel* FDetalhes = nullptr;
  TModeloPanorama* FModelo = nullptr;
  QTableView* FVista = nullptr;
};

}  // namespace quorel::app
