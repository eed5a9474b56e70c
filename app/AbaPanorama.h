#pragma once
// The "Panorama" tab: the 27 UFs × the default families of the panorama engine (verificacao/TPanorama) for
// the certificate chosen on the Status tab and the environment chosen here, drawn by a table view over
// TModeloPanorama. Each cell is iconed and coloured like the rows; its tooltip holds cStat, xMotivo,
// the time and the failing layer, and how old its answer is. "Atualizar" runs a round on a background
// job (app/Tarefa.h); the engine keeps the rate rules (an endpoint is not asked twice within 3 minutes,
// nor for an hour after cStat 656), so a cell that may not be asked yet keeps its last answer and says
// until when it waits.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Tarefa.h"
#include "verificacao/TPanorama.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace quorel::app {

class TApresentador;
class TInteracaoJanela;
class TModeloPanorama;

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
  // The last round's result; null before the first round or when the last one could not be made.
  const TResultadoPanorama* UltimoResultado() const;
  TdoxTipoAmbiente AmbienteDoPanorama() const { return FAmbienteDoPanorama; }
  // The image-list index a cell shows (-1: none).
  int IconeDaCelula(std::size_t uf, TFamiliaStatus f) const;

 signals:
  void RodadaTerminada();

 private:
  // What a round's job hands back: the result, or why there is none.
  struct TRodada {
    std::optional<TResultadoPanorama> Resultado;
    std::optional<std::string> Erro;
  };
  void AoTerminar(TRodada r);
  void MostrarResultado(const TResultadoPanorama& r);
  bool Preparar();
  // The check box: strict mode written to internet-settings.ini (the transport reads it on every post).
  void GravarVerificarServidor(bool v);

  TContexto FContexto;
  std::unique_ptr<TPanorama> FPanorama;  // touched by the round's job only while it runs
  std::string FSerieDoPanorama;
  TdoxTipoAmbiente FAmbienteDoPanorama = TdoxTipoAmbiente::taProducao;
  TTarefa FTarefa;
  bool FRepetir = false;
  std::optional<TResultadoPanorama> FUltimo;
  const TConjuntoFamilias FFamilias{};  // the families the tab asks and shows

  QComboBox* FAmbiente = nullptr;
  QPushButton* FAtualizar = nullptr;
  QCheckBox* FVerificarServidor = nullptr;
  QLabel* FResumo = nullptr;
  TModeloPanorama* FModelo = nullptr;
  QTableView* FVista = nullptr;
};

}  // namespace quorel::app
