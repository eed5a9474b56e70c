#pragma once
// The Panorama's cells as a Qt table model: one row per family shown, one column per UF. It keeps its
// own copy of what the engine told (each endpoint as it answered, then the round's cells), so the
// view never reads the engine while a round runs. Each cell gives its picture, background and
// tooltip; the families come from the family table (Familias()), never a fixed list.

#include <QAbstractTableModel>
#include <QDateTime>
#include <array>
#include <map>
#include <vector>

#include "verificacao/TPanorama.h"

namespace quorel::app {

class TModeloPanorama : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TModeloPanorama(QObject* Pai = nullptr);

  // The rows: these families, in chain order.
  void DefinirFamilias(TConjuntoFamilias Familias);
  const std::vector<TFamiliaStatus>& Familias() const { return FFamilias; }
  // A new engine (another certificate or environment): what the old one told is forgotten.
  void Limpar();
  // An endpoint answered during the round: the cells it serves show the answer.
  void MostrarEndpoint(std::size_t Indice, const TEndpoint& Endpoint);
  // The round ended: every cell as the round left it.
  void MostrarResultado(const TResultadoPanorama& Resultado);

  // The image-list index a cell shows (-1: none).
  int IconeDaCelula(std::size_t UF, TFamiliaStatus Familia) const;
  // The index of a cell.
  QModelIndex Celula(std::size_t UF, TFamiliaStatus Familia) const;

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& indice, int papel) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

 private:
  struct TCelulaVista {
    bool Mostrada = false;  // nothing told yet: the waiting picture
    TEstadoCelula Estado = TEstadoCelula::ecAdiada;
    int Endpoint = -1;
    std::string Texto;
  };

  const TCelulaVista& CelulaVista(const QModelIndex& indice) const;
  TEstadoCelula EstadoMostrado(const TCelulaVista& c) const;
  QString Dica(std::size_t uf, TFamiliaStatus f, const TCelulaVista& c) const;
  void AvisarMudanca(std::size_t uf, TFamiliaStatus f);

  std::vector<TFamiliaStatus> FFamilias;
  std::array<std::array<TCelulaVista, kNumFamilias>, kNumUFs> FCelulas{};
  std::vector<TEndpoint> FEndpoints;
  std::map<std::size_t, QDateTime> FRespondidoEm;  // by endpoint index
};

}  // namespace quorel::app
