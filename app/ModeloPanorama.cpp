#include "app/ModeloPanorama.h"

#include <QBrush>
#include <algorithm>

#include "app/TextoFalha.h"
#include "dfe/TConfiguracoes.h"
#include "verificacao/ResumoConfianca.h"
#include "verificacao/TVerificacaoEnderecos.h"

namespace quorel::app {

namespace {

using TRelogio = TLimiteChamadas::TRelogio;

QString Hora(const QDateTime& quando) {
  return quando.toString(QStringLiteral("HH:mm"));
}

// "há 2 min", "há menos de 1 min".
QString Ha(const QDateTime& quando) {
  const qint64 s = quando.secsTo(QDateTime::currentDateTime());
  if (s < 60) return QStringLiteral("há menos de 1 min");
  return QStringLiteral("há %1 min").arg(s / 60);
}

// The wall-clock time the rate rules allow the endpoint again.
QDateTime LiberadoEm(const TLimiteChamadas::TEspera& e) {
  const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(e.Ate - TRelogio::now());
  return QDateTime::currentDateTime().addMSecs(falta.count());
}

// "não consultado de novo (limite de 3 min até 14:35)"; empty when nothing held it back.
QString TextoEspera(const TLimiteChamadas::TEspera& e) {
  if (e.Motivo == TLimiteChamadas::TMotivo::mcNenhum) return {};
  return QStringLiteral("não consultado de novo (") +
         (e.Motivo == TLimiteChamadas::TMotivo::mcConsumoIndevido ? QStringLiteral("consumo indevido, cStat 656")
                                                                  : QStringLiteral("limite de 3 min")) +
         QStringLiteral(" até ") + Hora(LiberadoEm(e)) + QLatin1Char(')');
}

// Why a cell was not asked, when the round decided it.
QString PorQueNaoConsultado(TEstadoCelula e) {
  switch (e) {
    case TEstadoCelula::ecContingencia:
      return QStringLiteral("internet offline");
    case TEstadoCelula::ecImpossivel:
      return QStringLiteral("certificado fora da validade");
    case TEstadoCelula::ecNaoAtendida:
      return QStringLiteral("a UF não tem este serviço");
    default:
      return {};
  }
}

// Shared authorisers first, then each state's own, then the SVCs, each group by name.
int Grupo(const std::string& nome) {
  if (nome.rfind("SVC", 0) == 0) return 3;
  if (nome == "SVRS") return 0;
  if (nome == "SVAN") return 1;
  if (nome.size() > 2) return 1;  // another shared one (SVSP)
  return 2;
}

}  // namespace

TAutorizadoras AutorizadorasDaTabela(const std::string& IniServicos, TConjuntoFamilias Familias,
                                     TdoxTipoAmbiente Ambiente) {
  TComponentesVerificacao componentes(Familias);
  if (!IniServicos.empty()) {
    componentes.ParaCada([&](TZeltDFe& z) {
      z.Configuracoes().Arquivos().SetIniServicos(IniServicos);
      z.Configuracoes().WebServices().LerParams();
    });
  }
  TAutorizadoras a;
  for (const TFamilia& f : quorel::Familias()) {
    if (!Familias.Contem(f.Valor)) continue;
    for (const TLinhaServico& l : LinhasDasFamilias(componentes, TConjuntoFamilias::Nenhuma().Incluir(f.Valor))) {
      if (l.Ambiente != Ambiente) continue;
      auto it = std::ranges::find(a.Lista, l.Autorizador, &TAutorizadoras::TAutorizadora::Nome);
      if (it == a.Lista.end()) it = a.Lista.insert(a.Lista.end(), {l.Autorizador, {}});
      it->Locais[Indice(f.Valor)].push_back(l.Local);
    }
  }
  return a;
}

std::string TAutorizadoras::De(const std::string& UF, TFamiliaStatus Familia) const {
  for (const TAutorizadora& a : Lista) {
    const auto& locais = a.Locais[Indice(Familia)];
    if (std::ranges::find(locais, UF) != locais.end()) return a.Nome;
  }
  return {};
}

TModeloPanorama::TModeloPanorama(QObject* Pai) : QAbstractTableModel(Pai) {
  DefinirFamilias(TConjuntoFamilias{});
}

void TModeloPanorama::DefinirFamilias(TConjuntoFamilias Familias) {
  beginResetModel();
  FFamilias.clear();
  for (const TFamilia& f : quorel::Familias())
    if (Familias.Contem(f.Valor)) FFamilias.push_back(f.Valor);
  endResetModel();
}

void TModeloPanorama::DefinirAgrupamento(TAgrupamento a) {
  if (a == FAgrupamento) return;
  beginResetModel();
  FAgrupamento = a;
  endResetModel();
}

void TModeloPanorama::DefinirAutorizadoras(TAutorizadoras a) {
  beginResetModel();
  FAutorizadoras = std::move(a);
  std::ranges::stable_sort(FAutorizadoras.Lista, [](const auto& x, const auto& y) {
    return std::pair(Grupo(x.Nome), x.Nome) < std::pair(Grupo(y.Nome), y.Nome);
  });
  endResetModel();
}

void TModeloPanorama::Limpar() {
  beginResetModel();
  for (auto& linha : FCelulas) linha.fill(TCelulaVista{});
  FEndpoints.clear();
  FRespondidoEm.clear();
  FRodada = 0;
  endResetModel();
}

int TModeloPanorama::rowCount(const QModelIndex& pai) const {
  if (pai.isValid()) return 0;
  return static_cast<int>(FAgrupamento == TAgrupamento::agUF ? FFamilias.size() : FAutorizadoras.Lista.size());
}

int TModeloPanorama::columnCount(const QModelIndex& pai) const {
  if (pai.isValid()) return 0;
  return FAgrupamento == TAgrupamento::agUF ? kNumUFs : static_cast<int>(FFamilias.size());
}

QModelIndex TModeloPanorama::Celula(std::size_t uf, TFamiliaStatus f) const {
  const auto coluna = std::ranges::find(FFamilias, f);
  if (coluna == FFamilias.end()) return {};
  const auto i = static_cast<int>(coluna - FFamilias.begin());
  if (FAgrupamento == TAgrupamento::agUF) return index(i, static_cast<int>(uf));
  const std::string nome = FAutorizadoras.De(TabelaUF()[uf].sigla, f);
  for (std::size_t l = 0; l < FAutorizadoras.Lista.size(); ++l)
    if (FAutorizadoras.Lista[l].Nome == nome) return index(static_cast<int>(l), i);
  return {};
}

TModeloPanorama::TAlvo TModeloPanorama::Alvo(const QModelIndex& i) const {
  TAlvo a;
  if (FAgrupamento == TAgrupamento::agUF) {
    const auto uf = static_cast<std::size_t>(i.column());
    a.Familia = FFamilias[static_cast<std::size_t>(i.row())];
    a.Celula = &FCelulas[uf][Indice(a.Familia)];
    a.Nome = QString::fromLatin1(TabelaUF()[uf].sigla) + QLatin1Char(' ') + DeTexto(Familia(a.Familia).Rotulo);
    return a;
  }
  const auto& autorizadora = FAutorizadoras.Lista[static_cast<std::size_t>(i.row())];
  a.Familia = FFamilias[static_cast<std::size_t>(i.column())];
  a.Locais = autorizadora.Locais[Indice(a.Familia)];
  a.Nome = QString::fromStdString(autorizadora.Nome) + QLatin1Char(' ') + DeTexto(Familia(a.Familia).Rotulo);
  // Every UF of an authoriser shares its endpoint: the first one asked speaks for it.
  const auto& ufs = TabelaUF();
  for (const std::string& local : a.Locais) {
    for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
      if (local != ufs[iu].sigla) continue;
      const TCelulaVista& c = FCelulas[iu][Indice(a.Familia)];
      if (!a.Celula || (!a.Celula->Mostrada && c.Mostrada)) a.Celula = &c;
    }
  }
  return a;
}

const TEndpoint* TModeloPanorama::EndpointDe(const TCelulaVista& c) const {
  if (c.Endpoint < 0 || static_cast<std::size_t>(c.Endpoint) >= FEndpoints.size()) return nullptr;
  return &FEndpoints[static_cast<std::size_t>(c.Endpoint)];
}

bool TModeloPanorama::Anterior(const TCelulaVista& c) const {
  const TEndpoint* e = EndpointDe(c);
  const TEstadoCelula estado = EstadoMostrado(c);
  const bool daResposta = estado == TEstadoCelula::ecEmOperacao || estado == TEstadoCelula::ecFalha ||
                          estado == TEstadoCelula::ecErro;
  return daResposta && e && e->Consultado && e->RodadaConsultada < FRodada;
}

TEstadoCelula TModeloPanorama::EstadoMostrado(const TCelulaVista& c) const {
  // An endpoint that waits for the rate rules shows its last answer, if it ever gave one.
  if (c.Estado == TEstadoCelula::ecAdiada) {
    const TEndpoint* e = EndpointDe(c);
    if (e && e->Consultado) return EstadoDaResposta(e->Resposta);
  }
  return c.Estado;
}

TSinalCelula TModeloPanorama::Sinal(const TCelulaVista* c) const {
  if (!c || !c->Mostrada) return TSinalCelula::scNaoConsultada;
  const TEndpoint* e = EndpointDe(*c);
  const int cStat = e && e->Resposta.Executou ? e->Resposta.Retorno.cStat : 0;
  return app::SinalDaCelula(EstadoMostrado(*c), cStat, Anterior(*c));
}

TSinalCelula TModeloPanorama::SinalDaCelula(std::size_t uf, TFamiliaStatus f) const {
  return Sinal(&FCelulas[uf][Indice(f)]);
}

int TModeloPanorama::IconeDaCelula(std::size_t uf, TFamiliaStatus f) const {
  return IconeDoSinal(SinalDaCelula(uf, f));
}

QString TModeloPanorama::Resumo(const TCelulaVista* c) const {
  if (!c || !c->Mostrada) return QStringLiteral("não consultado");
  const TEstadoCelula estado = EstadoMostrado(*c);
  if (estado == TEstadoCelula::ecNaoSelecionada) return QStringLiteral("fora da consulta");
  const TEndpoint* e = EndpointDe(*c);
  const bool respondeu = e && e->Consultado && FRespondidoEm.contains(static_cast<std::size_t>(c->Endpoint));
  if (!respondeu) {
    const QString porque = PorQueNaoConsultado(estado);
    return porque.isEmpty() ? QStringLiteral("não consultado") : QStringLiteral("não consultado (") + porque + ')';
  }
  const TRespostaStatus& r = e->Resposta;
  QString s;
  if (!r.Executou) {
    s = QStringLiteral("falha (") + CausaDaFalha(r.Diagnostico, r.Servidor, r.TextoErro) + ')';
  } else {
    s = r.EmOperacao ? QStringLiteral("em operação")
        : r.Retorno.cStat == 108
            ? QStringLiteral("paralisado momentaneamente")
            : QStringLiteral("fora de operação");
    if (r.Retorno.cStat) s += QStringLiteral(", %1").arg(r.Retorno.cStat);
  }
  s += QStringLiteral(", ") + Ha(FRespondidoEm.at(static_cast<std::size_t>(c->Endpoint)));
  if (Anterior(*c)) s += QStringLiteral(" (") + TextoEspera(e->Espera) + ')';
  return s;
}

QString TModeloPanorama::Detalhes(const QModelIndex& i) const {
  if (!i.isValid()) return {};
  const TAlvo a = Alvo(i);
  QStringList linhas{a.Nome + QStringLiteral(": ") + Resumo(a.Celula)};
  if (!a.Locais.empty()) {
    QStringList locais;
    for (const std::string& l : a.Locais) locais << QString::fromStdString(l);
    linhas << QStringLiteral("Atende: ") + locais.join(QStringLiteral(", "));
  }
  if (a.Celula && a.Celula->Mostrada) {
    const TCelulaVista& c = *a.Celula;
    if (!c.Texto.empty()) linhas << TextoSeguro(c.Texto, 300);
    if (const TEndpoint* e = EndpointDe(c); e && FRespondidoEm.contains(static_cast<std::size_t>(c.Endpoint))) {
      const TRespostaStatus& r = e->Resposta;
      const QDateTime quando = FRespondidoEm.at(static_cast<std::size_t>(c.Endpoint));
      linhas << QStringLiteral("Dados de ") + Hora(quando) + QStringLiteral(" (") + Ha(quando) + ')';
      if (r.Executou && r.Retorno.cStat)
        linhas << QStringLiteral("Tempo médio (tMed): %1 s").arg(r.Retorno.tMed);
      linhas << TextoDaResposta(r.Executou ? &r.Retorno : nullptr, r.DuracaoMs, r.Diagnostico, r.TextoErro);
      if (r.Servidor.Avaliado) linhas << TextoSeguro(TextoConfianca(r.Servidor), 400);
    }
    if (const TEndpoint* e = EndpointDe(c)) {
      const QString espera = TextoEspera(e->Espera);
      if (!espera.isEmpty()) linhas << espera.left(1).toUpper() + espera.mid(1);
    }
    if (!c.Nota.empty()) linhas << TextoSeguro(c.Nota, 300);
  }
  return JuntarLinhas({linhas.join(QLatin1Char('\n'))});
}

void TModeloPanorama::AvisarTudo() {
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TModeloPanorama::MostrarEndpoint(std::size_t indice, const TEndpoint& e) {
  if (FEndpoints.size() <= indice) FEndpoints.resize(indice + 1);
  FEndpoints[indice] = e;
  FEndpoints[indice].Consultado = true;  // the round marks it when it ends; it has answered now
  FRespondidoEm[indice] = QDateTime::currentDateTime();
  const auto& ufs = TabelaUF();
  for (const auto& [sigla, familia] : e.Atende) {
    for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
      if (sigla != ufs[iu].sigla) continue;
      FCelulas[iu][Indice(familia)] = {true, EstadoDaResposta(e.Resposta), static_cast<int>(indice), {}, {}};
    }
  }
  FRodada = e.RodadaConsultada;
  AvisarTudo();
}

void TModeloPanorama::MostrarResultado(const TResultadoPanorama& r) {
  FEndpoints = r.Endpoints;
  FRodada = r.Rodada;
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      const TCelula& c = r.Celulas[iu][Indice(f)];
      FCelulas[iu][Indice(f)] = {true, c.Estado, c.Endpoint, c.Texto, {}};
    }
  }
  AvisarTudo();
}

QVariant TModeloPanorama::data(const QModelIndex& i, int papel) const {
  if (!i.isValid()) return {};
  const TAlvo a = Alvo(i);
  const TSinalCelula sinal = Sinal(a.Celula);
  switch (papel) {
    case Qt::DecorationRole:
      return IconeDaLista(IconeDoSinal(sinal));
    case Qt::BackgroundRole: {
      const QColor fundo = CorDoSinal(sinal);
      return fundo.isValid() ? QVariant(QBrush(fundo)) : QVariant();
    }
    case Qt::ToolTipRole:
      return ComoDica(Detalhes(i));
    case Qt::AccessibleTextRole:
      return a.Nome + QStringLiteral(": ") + Resumo(a.Celula);
    case Qt::AccessibleDescriptionRole:
      return Detalhes(i);
    default:
      return {};
  }
}

QVariant TModeloPanorama::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (papel != Qt::DisplayRole && papel != Qt::AccessibleTextRole) return {};
  const bool familias = (orientacao == Qt::Vertical) == (FAgrupamento == TAgrupamento::agUF);
  if (familias) {
    if (secao < 0 || static_cast<std::size_t>(secao) >= FFamilias.size()) return {};
    const TFamilia& f = Familia(FFamilias[static_cast<std::size_t>(secao)]);
    return DeTexto(papel == Qt::DisplayRole ? f.Nome : f.Rotulo);
  }
  if (FAgrupamento == TAgrupamento::agUF) {
    if (secao < 0 || secao >= kNumUFs) return {};
    return QString::fromLatin1(TabelaUF()[static_cast<std::size_t>(secao)].sigla);
  }
  if (secao < 0 || static_cast<std::size_t>(secao) >= FAutorizadoras.Lista.size()) return {};
  return QString::fromStdString(FAutorizadoras.Lista[static_cast<std::size_t>(secao)].Nome);
}

}  // namespace quorel::app
