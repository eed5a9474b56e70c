#pragma once
// The "Panorama" tab: the 27 UFs × the default families of the panorama engine (verificacao/TPanorama)
// for the certificate chosen on the status tab and the environment chosen here. Each cell is iconed
// and coloured like the rows; its tooltip holds cStat, xMotivo, the time and the failing layer, and
// how old its answer is. "Atualizar" runs a round on a worker thread; the engine keeps the rate rules
// (an endpoint is not asked twice within 3 minutes, nor for an hour after cStat 656), so a cell that
// may not be asked yet keeps its last answer and says until when it waits.

#include <QDateTime>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "security/TArmazemCertificados.h"
#include "verificacao/TPanorama.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QThread;

namespace quorel::app {

class TApresentador;

class TAbaPanorama : public QWidget {
  Q_OBJECT
 public:
  // What the tab takes from the window: the chosen serial number, the components' settings (folders,
  // services INI, time-out; the certificate is filled in here), the probe host, the presenter, and
  // the password/PIN prompt (GUI thread; nullopt when cancelled).
  struct TContexto {
    std::function<std::string()> NumeroSerie;
    TAjustesComponentes Ajustes;
    std::string Sonda;
    std::shared_ptr<TApresentador> Apresentador;
    std::function<std::optional<TTextoSecreto>(const TItemArmazem&)> PerguntarSenha;
  };

  explicit TAbaPanorama(TContexto Contexto, QWidget* Pai = nullptr);
  ~TAbaPanorama() override;

  // "Atualizar": one round on the worker thread; asked again during a round, that round's calls end at
  // once and a fresh round follows.
  void Atualizar();
  bool EmExecucao() const { return static_cast<bool>(FTrabalho); }
  QTableWidget* Tabela() const { return FTabela; }
  // The last round's result; null before the first round or when the last one could not be made.
  const TResultadoPanorama* UltimoResultado() const;
  TdoxTipoAmbiente AmbienteDoPanorama() const { return FAmbienteDoPanorama; }
  // The image-list index a cell shows (-1: none).
  int IconeDaCelula(std::size_t uf, TFamiliaStatus f) const;

 signals:
  void RodadaTerminada();

 private:
  void MostrarEndpoint(std::size_t indice, const TEndpoint& e);
  void MostrarResultado(const TResultadoPanorama& r);
  void MostrarCelula(std::size_t uf, TFamiliaStatus f, TEstadoCelula estado, const TEndpoint* e, int indice,
                     const std::string& texto);
  void AoTerminar();
  bool Preparar();
  // The check box: strict mode written to internet-settings.ini (the transport reads it on every post).
  void GravarVerificarServidor(bool v);

  TContexto FContexto;
  std::unique_ptr<TPanorama> FPanorama;
  std::string FSerieDoPanorama;
  TdoxTipoAmbiente FAmbienteDoPanorama = TdoxTipoAmbiente::taProducao;
  std::unique_ptr<QThread> FTrabalho;
  std::stop_source FParada;
  bool FRepetir = false;
  std::optional<std::string> FErro;
  std::map<std::size_t, QDateTime> FRespondidoEm;  // by endpoint index
  std::array<std::array<int, kNumFamilias>, kNumUFs> FIcones{};
  const TConjuntoFamilias FFamilias{};  // the families the tab asks and shows

  QComboBox* FAmbiente = nullptr;
  QPushButton* FAtualizar = nullptr;
  QCheckBox* FVerificarServidor = nullptr;
  QLabel* FResumo = nullptr;
  QTableWidget* FTabela = nullptr;
};

}  // namespace quorel::app
