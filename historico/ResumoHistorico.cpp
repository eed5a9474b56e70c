#include "historico/ResumoHistorico.h"

#include <algorithm>
#include <cmath>

namespace quorel::historico {

namespace {

bool ChamadaFeita(std::string_view desfecho) {
  return desfecho == "sucesso" || desfecho == "falha" || desfecho == "erro";
}

// "cStat 108: Serviço Paralisado Momentaneamente", "tls: ...", "contingencia".
std::string Motivo(const TComandoSqlite& c) {
  std::string m;
  if (!c.Nulo(3)) {
    m = "cStat " + std::to_string(c.Inteiro(3));
  } else {
    const std::string_view camada = c.TextoVista(6);
    m = std::string(camada.empty() || camada == "nenhuma" ? c.TextoVista(5) : camada);
  }
  const std::string_view x = c.TextoVista(4);
  if (!x.empty()) m += ": " + std::string(x);
  return m;
}

class TAcumulador {
 public:
  void Iniciar(std::string uf, std::string familia) {
    FResumo = TResumoServico{};
    FResumo.UF = std::move(uf);
    FResumo.Familia = std::move(familia);
    FDuracoes.clear();
    FQueda.reset();
  }

  void Somar(const TComandoSqlite& c) {
    const std::string_view desfecho = c.TextoVista(5);
    if (desfecho == "nao-atendida") return;
    const std::int64_t momento = c.Inteiro(2);
    ++FResumo.Checagens;
    if (ChamadaFeita(desfecho)) {
      ++FResumo.Chamadas;
      FDuracoes.push_back(c.Inteiro(7));
    }
    if (!c.Nulo(3) && c.Inteiro(3) == 107) {
      ++FResumo.EmOperacao;
      FecharQueda(false);
      return;
    }
    if (!FQueda) FQueda = TQueda{momento, momento, 0, false, {}};
    FQueda->FimMs = momento;
    ++FQueda->Checagens;
    if (FQueda->Motivos.size() < kMaxMotivosQueda) {
      std::string m = Motivo(c);
      if (std::find(FQueda->Motivos.begin(), FQueda->Motivos.end(), m) == FQueda->Motivos.end())
        FQueda->Motivos.push_back(std::move(m));
    }
  }

  bool Vazio() const { return FResumo.UF.empty(); }
  bool Mesmo(std::string_view uf, std::string_view familia) const {
    return FResumo.UF == uf && FResumo.Familia == familia;
  }

  TResumoServico Fechar() {
    FecharQueda(true);
    FResumo.Disponibilidade =
        FResumo.Checagens ? static_cast<double>(FResumo.EmOperacao) / static_cast<double>(FResumo.Checagens)
                          : 0;
    FResumo.P50Ms = Percentil(FDuracoes, 0.50);
    FResumo.P95Ms = Percentil(FDuracoes, 0.95);
    return std::move(FResumo);
  }

 private:
  void FecharQueda(bool fimDaJanela) {
    if (!FQueda) return;
    FQueda->EmAndamento = fimDaJanela;
    FResumo.Quedas.push_back(std::move(*FQueda));
    FQueda.reset();
  }

  TResumoServico FResumo;
  std::vector<std::int64_t> FDuracoes;
  std::optional<TQueda> FQueda;
};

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
  TComandoSqlite c = h.Consultar(f, "uf, familia, momento_ms, cstat, xmotivo, desfecho, camada, duracao_ms");
  std::vector<TResumoServico> v;
  TAcumulador a;
  while (c.Passo()) {
    const std::string_view uf = c.TextoVista(0), familia = c.TextoVista(1);
    if (a.Vazio() || !a.Mesmo(uf, familia)) {
      if (!a.Vazio()) {
        TResumoServico r = a.Fechar();
        if (r.Checagens) v.push_back(std::move(r));
      }
      a.Iniciar(std::string(uf), std::string(familia));
    }
    a.Somar(c);
  }
  if (!a.Vazio()) {
    TResumoServico r = a.Fechar();
    if (r.Checagens) v.push_back(std::move(r));
  }
  return v;
}

}  // namespace quorel::historico
