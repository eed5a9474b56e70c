#include "historico/ResumoHistorico.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace quorel::historico {

namespace {

// One check as the report needs it; the reason text is kept only for checks not in operation.
struct TAmostra {
  std::int64_t MomentoMs = 0;
  std::int64_t DuracaoMs = 0;
  bool EmOperacao = false;
  bool Chamada = false;
  std::uint32_t Motivo = 0;  // index into TGrupo::Motivos, for checks not in operation
};

struct TGrupo {
  std::string UF;
  TFamiliaStatus Familia;
  std::vector<TAmostra> Amostras;
  std::vector<std::string> Motivos;
};

// "cStat 108: Serviço Paralisado Momentaneamente", "tls: ...", "contingencia".
// Columns: 3 cstat, 4 xmotivo, 5 desfecho, 6 camada.
std::string Motivo(const TComandoSqlite& c) {
  std::string m;
  if (!c.Nulo(3)) {
    m = "cStat " + std::to_string(c.Inteiro(3));
  } else {
    const auto camada = CamadaDoNome(c.TextoVista(6));
    m = std::string(!camada || *camada == TCamadaFalha::cfNenhuma ? c.TextoVista(5) : NomeCamada(*camada));
  }
  const std::string_view x = c.TextoVista(4);
  if (!x.empty()) m += ": " + std::string(x);
  return m;
}

// The figures of one UF × family from its checks in time order.
TResumoServico Resumir(TGrupo& g) {
  TResumoServico r;
  r.UF = std::move(g.UF);
  r.Familia = g.Familia;
  std::vector<std::int64_t> duracoes;
  std::optional<TQueda> queda;
  for (const TAmostra& a : g.Amostras) {
    ++r.Checagens;
    if (a.Chamada) ++r.Chamadas, duracoes.push_back(a.DuracaoMs);
    if (a.EmOperacao) {
      ++r.EmOperacao;
      if (queda) r.Quedas.push_back(std::move(*queda)), queda.reset();
      continue;
    }
    if (!queda) queda = TQueda{a.MomentoMs, a.MomentoMs, 0, false, {}};
    queda->FimMs = a.MomentoMs;
    ++queda->Checagens;
    const std::string& m = g.Motivos[a.Motivo];
    if (queda->Motivos.size() < kMaxMotivosQueda &&
        std::find(queda->Motivos.begin(), queda->Motivos.end(), m) == queda->Motivos.end())
      queda->Motivos.push_back(m);
  }
  if (queda) {
    queda->EmAndamento = true;
    r.Quedas.push_back(std::move(*queda));
  }
  r.Disponibilidade = r.Checagens ? static_cast<double>(r.EmOperacao) / static_cast<double>(r.Checagens) : 0;
  r.P50Ms = Percentil(duracoes, 0.50);
  r.P95Ms = Percentil(duracoes, 0.95);
  return r;
}

}  // namespace

std::int64_t Percentil(std::vector<std::int64_t>& valores, double p) {
  if (valores.empty()) return 0;
  const auto n = static_cast<double>(valores.size());
  auto posicao = static_cast<std::size_t>(std::ceil(p * n));
  posicao = std::clamp<std::size_t>(posicao, 1, valores.size()) - 1;
  std::nth_element(valores.begin(), valores.begin() + static_cast<std::ptrdiff_t>(posicao), valores.end());
  return valores[posicao];
}

std::vector<TResumoServico> ResumirHistorico(THistorico& h, const TFiltroHistorico& f) {
  // The reasons of the failed checks first, through the index of failures only.
  std::unordered_map<std::int64_t, std::string> motivos;
  {
    TComandoSqlite c = h.Consultar(f, "id, uf, familia, cstat, xmotivo, desfecho, camada",
                                   {false, "verificacoes_falhas", "cstat IS NULL OR cstat <> 107"});
    while (c.Passo()) motivos.emplace(c.Inteiro(0), Motivo(c));
  }
  // Then every check in UF, family and time order from the covering index: groups arrive whole.
  TComandoSqlite c = h.Consultar(f, "id, uf, familia, momento_ms, cstat, desfecho, duracao_ms",
                                 {true, "verificacoes_resumo", {}});
  std::vector<TGrupo> grupos;
  while (c.Passo()) {
    const auto desfecho = DesfechoDaColuna(c, 5);
    const auto familia = FamiliaDaColuna(c, 2);
    // Not a check: the UF has no such service, or a name this release does not know.
    if (!desfecho || !familia || !ServicoExiste(*desfecho)) continue;
    const std::string_view uf = c.TextoVista(1);
    if (grupos.empty() || grupos.back().UF != uf || grupos.back().Familia != *familia)
      grupos.push_back({std::string(uf), *familia, {}, {}});
    TGrupo& g = grupos.back();
    TAmostra a;
    a.MomentoMs = c.Inteiro(3);
    a.DuracaoMs = c.Inteiro(6);
    a.EmOperacao = !c.Nulo(4) && c.Inteiro(4) == 107;
    a.Chamada = HouveChamada(*desfecho);
    if (!a.EmOperacao) {
      const auto m = motivos.find(c.Inteiro(0));
      std::string texto = m == motivos.end() ? std::string(NomeDesfecho(*desfecho)) : m->second;
      const auto igual = std::find(g.Motivos.begin(), g.Motivos.end(), texto);
      a.Motivo = static_cast<std::uint32_t>(igual - g.Motivos.begin());
      if (igual == g.Motivos.end()) g.Motivos.push_back(std::move(texto));
    }
    g.Amostras.push_back(a);
  }
  std::vector<TResumoServico> v;
  v.reserve(grupos.size());
  for (TGrupo& g : grupos) v.push_back(Resumir(g));
  // By UF, then families in chain order, as every other view shows them.
  std::sort(v.begin(), v.end(), [](const TResumoServico& a, const TResumoServico& b) {
    return a.UF != b.UF ? a.UF < b.UF : a.Familia < b.Familia;
  });
  return v;
}

}  // namespace quorel::historico
