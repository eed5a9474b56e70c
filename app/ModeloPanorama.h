#pragma once
// The Panorama's cells as a Qt table model, in two views: by UF (one row per family shown, one column
// per UF) and by authoriser (one row per authoriser of the address table — SVRS, SVAN, each state's
// own, the SVCs — one column per family), so that one outage of a shared authoriser reads as one
// cause. The model keeps its own copy of what the engine told (each endpoint as it answered, then the
// round's cells), so the view never reads the engine while a round runs. The families come from the
// family table (Familias()), never a fixed list.
//
// A cell says what it knows, as the national availability page does: green in operation, yellow
// paralysed for a moment (cStat 108) or an answer older than the round (the 3-minute rule held it
// back), red a failure, grey not asked. Each cell gives its picture (with a shape), tint, tooltip,
// a plain-text name and description for screen readers ("SP NF-e: em operação, 107, há 2 min") and
// its details (Detalhes), with the reply's tMed and the time of its data ("dados de HH:MM").

#include <QAbstractTableModel>
#include <QDateTime>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Aparencia.h"
#include "verificacao/TPanorama.h"

namespace quorel::app {

enum class TAgrupamento : std::uint8_t { agUF, agAutorizadora };

// Who answers each UF's service of a family, from the address table in use (dfe/LinhasServicos.h).
struct TAutorizadoras {
  struct TAutorizadora {
    std::string Nome;  // "SVRS", "SP", "SVC-AN"
    // By family (Indice): the places it answers for, UFs or not ("SVC-AN" answers for itself).
    std::array<std::vector<std::string>, kNumFamilias> Locais{};
  };
  std::vector<TAutorizadora> Lista;  // SVRS, SVAN, the other shared ones, each state's own, the SVCs
  // The authoriser of a UF's service, by family; empty when the table has none.
  std::string De(const std::string& UF, TFamiliaStatus Familia) const;
};

// The authorisers of the families' status services in an environment, from the address table the
// components read (the services INI when given, else the embedded one). Raises what reading the INI
// raises.
TAutorizadoras AutorizadorasDaTabela(const std::string& IniServicos, TConjuntoFamilias Familias,
                                     TdoxTipoAmbiente Ambiente);

class TModeloPanorama : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TModeloPanorama(QObject* Pai = nullptr);

  // The families shown, in chain order.
  void DefinirFamilias(TConjuntoFamilias Familias);
  const std::vector<TFamiliaStatus>& Familias() const { return FFamilias; }
  void DefinirAgrupamento(TAgrupamento a);
  TAgrupamento Agrupamento() const { return FAgrupamento; }
  void DefinirAutorizadoras(TAutorizadoras a);
  // A new engine (another certificate or environment): what the old one told is forgotten.
  void Limpar();
  // An endpoint answered during the round: the cells it serves show the answer.
  void MostrarEndpoint(std::size_t Indice, const TEndpoint& Endpoint);
  // The round ended: every cell as the round left it.
  void MostrarResultado(const TResultadoPanorama& Resultado);

  // A cell of the UF view: its meaning and picture (-1: none, left out).
  TSinalCelula SinalDaCelula(std::size_t UF, TFamiliaStatus Familia) const;
  int IconeDaCelula(std::size_t UF, TFamiliaStatus Familia) const;
  // The index of a cell in the view shown (UF view: the UF's column; authoriser view: its row).
  QModelIndex Celula(std::size_t UF, TFamiliaStatus Familia) const;
  // Everything known of a cell, plain text, one fact a line (the details pane).
  QString Detalhes(const QModelIndex& indice) const;

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& indice, int papel) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

 private:
  struct TCelulaVista {
    bool Mostrada = false;  // nothing told yet: not asked
    TEstadoCelula Estado = TEstadoCelula::ecAdiada;
    int Endpoint = -1;
    std::string Texto;
    std::string Nota;  // a line of its own for the cell (contingency state, when known)
  };
  // What a cell of either view stands for: a UF's service, or an authoriser's.
  struct TAlvo {
    TFamiliaStatus Familia = TFamiliaStatus::fsNFe;
    const TCelulaVista* Celula = nullptr;  // the UF's cell (the first UF of an authoriser); null: none
    QString Nome;                          // "SP NF-e", "SVRS NF-e"
    std::vector<std::string> Locais;       // an authoriser's places
  };

  TAlvo Alvo(const QModelIndex& indice) const;
  const TEndpoint* EndpointDe(const TCelulaVista& c) const;
  // The answer a cell shows is older than the round just ended (held back by the rate rules).
  bool Anterior(const TCelulaVista& c) const;
  TEstadoCelula EstadoMostrado(const TCelulaVista& c) const;
  TSinalCelula Sinal(const TCelulaVista* c) const;
  // "em operação, 107, há 2 min": the cell's state in a few words.
  QString Resumo(const TCelulaVista* c) const;
  void AvisarTudo();

  std::vector<TFamiliaStatus> FFamilias;
  TAgrupamento FAgrupamento = TAgrupamento::agUF;
  TAutorizadoras FAutorizadoras;
  std::array<std::array<TCelulaVista, kNumFamilias>, kNumUFs> FCelulas{};
  std::vector<TEndpoint> FEndpoints;
  std::map<std::size_t, QDateTime> FRespondidoEm;  // by endpoint index: when its data came
  unsigned FRodada = 0;                            // of the last result shown
};

}  // namespace quorel::app
