/*
 * Keeps the Panorama grid as a Qt table model with families as rows and UFs as columns. The
 * engine's answers arrive twice: MostrarEndpoint fills the cells of each endpoint as it answers,
 * and MostrarResultado then overwrites every cell with the round's final state. Cells are stored
 * by UF and family index, not by row, so changing the shown families with DefinirFamilias only
 * remaps rows and keeps the stored answers. data() builds each cell's picture, tinted background
 * and tooltip from that stored copy, and the tooltip adds the endpoint's answer, its age and the
 * next allowed call time.
 */
#include "app/ModeloPanorama.h"

#include <QBrush>

#include "app/Aparencia.h"
#include "verificacao/ResumoConfianca.h"

namespace quorel::app {

namespace {

using TRelogio = TLimiteChamadas::TRelogio;

// Under a minute it shows seconds, otherwise whole minutes, truncated: 125 s since the answer
// gives "2 min".
QString Idade(const QDateTime& quando) {
  const qint64 s = quando.secsTo(QDateTime::currentDateTime());
  const QString hora = quando.toString(QStringLiteral("HH:mm:ss"));
  if (s < 60) return QStringLiteral("Respondido há %1 s (%2)").arg(s).arg(hora);
  return QStringLiteral("Respondido há %1 min (%2)").arg(s / 60).arg(hora);
}

// The wait is held as an instant on the limiter's clock, so the remaining milliseconds are added
// to the current wall time to get a clock time the user can read.
QString Espera(const TLimiteChamadas::TEspera& e) {
  if (e.Motivo == TLimiteChamadas::TMotivo::mcNenhum) return {};
  const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(e.Ate - TRelogio::now());
  const QString hora =
      QDateTime::currentDateTime().addMSecs(falta.count()).toString(QStringLiteral("HH:mm:ss"));
  return QStringLiteral("Próxima consulta permitida às ") + hora +
         (e.Motivo == TLimiteChamadas::TMotivo::mcConsumoIndevido
              ? QStringLiteral(" (cStat 656: consumo indevido)")
              : QStringLiteral(" (intervalo mínimo de 3 min)"));
}

}  // namespace

TModeloPanorama::TModeloPanorama(QObject* Pai) : QAbstractTableModel(Pai) {
  // Starts with the families of a default-constructed set, in table order.
  DefinirFamilias(TConjuntoFamilias{});
}

// Iterating the family table, not the set, keeps rows in chain order whatever the set holds; the
// reset is needed because the row count can change.
void TModeloPanorama::DefinirFamilias(TConjuntoFamilias Familias) {
  beginResetModel();
  FFamilias.clear();
  for (const TFamilia& f : quorel::Familias())
    if (Familias.Contem(f.Valor)) FFamilias.push_back(f.Valor);
  endResetModel();
}

// Rows stay; only what the engine told is dropped, so every cell shows the waiting picture again.
void TModeloPanorama::Limpar() {
  beginResetModel();
  for (auto& linha : FCelulas) linha.fill(TCelulaVista{});
  FEndpoints.clear();
  FRespondidoEm.clear();
  endResetModel();
}

int TModeloPanorama::rowCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(FFamilias.size());
}

int TModeloPanorama::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : kNumUFs;
}

// Returns an invalid index when the family is not shown, which makes AvisarMudanca a no-op for
// hidden rows.
QModelIndex TModeloPanorama::Celula(std::size_t uf, TFamiliaStatus f) const {
  for (std::size_t l = 0; l < FFamilias.size(); ++l)
    if (FFamilias[l] == f) return index(static_cast<int>(l), static_cast<int>(uf));
  return {};
}

const TModeloPanorama::TCelulaVista& TModeloPanorama::CelulaVista(const QModelIndex& i) const {
  // The row is mapped to its family through FFamilias, because cells are kept by family index
  // rather than by row.
  return FCelulas[static_cast<std::size_t>(i.column())][Indice(FFamilias[static_cast<std::size_t>(i.row())])];
}

void TModeloPanorama::AvisarMudanca(std::size_t uf, TFamiliaStatus f) {
  const QModelIndex i = Celula(uf, f);
  if (i.isValid()) emit dataChanged(i, i);
}

void TModeloPanorama::MostrarEndpoint(std::size_t indice, const TEndpoint& e) {
  // Grows the list so an endpoint index beyond the current size can be stored; the answer time is
  // recorded in a separate map keyed by the same index.
  if (FEndpoints.size() <= indice) FEndpoints.resize(indice + 1);
  FEndpoints[indice] = e;
  FRespondidoEm[indice] = QDateTime::currentDateTime();
  const auto& ufs = TabelaUF();
  // One endpoint can serve several UF and family pairs; each matching cell points back to this
  // endpoint and loses any earlier round text.
  for (const auto& [sigla, familia] : e.Atende) {
    for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
      if (sigla != ufs[iu].sigla) continue;
      TCelulaVista& c = FCelulas[iu][Indice(familia)];
      c = {true, EstadoDaResposta(e.Resposta), static_cast<int>(indice), {}};
      AvisarMudanca(iu, familia);
    }
  }
}

void TModeloPanorama::MostrarResultado(const TResultadoPanorama& r) {
  // The endpoint list is replaced as a whole, but FRespondidoEm is kept, so tooltips still show
  // when each endpoint answered during the round.
  FEndpoints = r.Endpoints;
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      const TCelula& c = r.Celulas[iu][Indice(f)];
      FCelulas[iu][Indice(f)] = {true, c.Estado, c.Endpoint, c.Texto};
    }
  }
  // A single change signal covers the whole table; with no rows it is skipped, since index(-1, …)
  // would be invalid.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

TEstadoCelula TModeloPanorama::EstadoMostrado(const TCelulaVista& c) const {
  // An endpoint that waits for the rate rules shows its last answer, if it ever gave one.
  if (c.Estado == TEstadoCelula::ecAdiada && c.Endpoint >= 0 &&
      static_cast<std::size_t>(c.Endpoint) < FEndpoints.size()) {
    const TEndpoint& e = FEndpoints[static_cast<std::size_t>(c.Endpoint)];
    if (e.Consultado) return EstadoDaResposta(e.Resposta);
  }
  return c.Estado;
}

int TModeloPanorama::IconeDaCelula(std::size_t uf, TFamiliaStatus f) const {
  const TCelulaVista& c = FCelulas[uf][Indice(f)];
  if (!c.Mostrada) return kIconeAguardando;
  return app::IconeDaCelula(EstadoMostrado(c));
}

QString TModeloPanorama::Dica(std::size_t uf, TFamiliaStatus f, const TCelulaVista& c) const {
  if (!c.Mostrada) return {};
  const TEstadoCelula estado = EstadoMostrado(c);
  QString dica = JuntarLinhas(
      {QString::fromLatin1(TabelaUF()[uf].sigla) + QStringLiteral(" · ") + DeTexto(NomeFamilia(f)),
       QStringLiteral("Estado: ") + DeTexto(DescricaoEstadoCelula(estado)), TextoSeguro(c.Texto, 300)});
  const TEndpoint* e = c.Endpoint >= 0 && static_cast<std::size_t>(c.Endpoint) < FEndpoints.size()
                           ? &FEndpoints[static_cast<std::size_t>(c.Endpoint)]
                           : nullptr;
  const auto respondido = FRespondidoEm.find(static_cast<std::size_t>(c.Endpoint));
  // The answer details need both the endpoint and a recorded answer time; the wait line below
  // needs only the endpoint.
  if (e && respondido != FRespondidoEm.end()) {
    const TRespostaStatus& r = e->Resposta;
    dica = JuntarLinhas(
        {dica, TextoDaResposta(r.Executou ? &r.Retorno : nullptr, r.DuracaoMs, r.Diagnostico, r.TextoErro),
         r.Servidor.Avaliado ? TextoSeguro(TextoConfianca(r.Servidor), 400) : QString(),
         Idade(respondido->second)});
  }
  if (e) dica = JuntarLinhas({dica, Espera(e->Espera)});
  return ComoDica(dica);
}

QVariant TModeloPanorama::data(const QModelIndex& i, int papel) const {
  if (!i.isValid()) return {};
  const auto uf = static_cast<std::size_t>(i.column());
  const TFamiliaStatus f = FFamilias[static_cast<std::size_t>(i.row())];
  const TCelulaVista& c = CelulaVista(i);
  switch (papel) {
    case Qt::DecorationRole:
      return IconeDaLista(IconeDaCelula(uf, f));
    case Qt::BackgroundRole: {
      if (!c.Mostrada) return {};
      QColor fundo = CorDoToolkit(CorDaCelula(EstadoMostrado(c)));
      if (!fundo.isValid()) return {};
      // The state colour is made mostly transparent so the icon stays readable; a state with no
      // valid colour gets no background.
      fundo.setAlpha(45);
      return QBrush(fundo);
    }
    case Qt::ToolTipRole:
      return Dica(uf, f, c);
    default:
      return {};
  }
}

QVariant TModeloPanorama::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (papel != Qt::DisplayRole) return {};
  if (orientacao == Qt::Horizontal) {
    if (secao < 0 || secao >= kNumUFs) return {};
    return QString::fromLatin1(TabelaUF()[static_cast<std::size_t>(secao)].sigla);
  }
  if (secao < 0 || static_cast<std::size_t>(secao) >= FFamilias.size()) return {};
  return DeTexto(NomeFamilia(FFamilias[static_cast<std::size_t>(secao)]));
}

}  // namespace quorel::app
