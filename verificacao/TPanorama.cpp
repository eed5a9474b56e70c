#include "verificacao/TPanorama.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "dfe/TConfiguracoes.h"
#include "verificacao/EVerificacao.h"
#include "verificacao/TSondaInternet.h"

namespace quorel {

namespace {

using TRelogioPanorama = TLimiteChamadas::TRelogio;

std::int64_t MsDesde(TRelogioPanorama::time_point inicio) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TRelogioPanorama::now() - inicio).count();
}

int IndiceUF(std::string_view sigla) {
  const auto& ufs = TabelaUF();
  for (int i = 0; i < kNumUFs; ++i) {
    if (sigla == ufs[i].sigla) return i;
  }
  return -1;
}

// The layout of a family's status service, by the component's own type.
constexpr TLayOut LayoutDoStatus(const TZeltNFe&) {
  return TLayOut::LayNfeStatusServico;
}
constexpr TLayOutCTe LayoutDoStatus(const TZeltCTe&) {
  return TLayOutCTe::LayCTeStatusServico;
}
constexpr TLayOutMDFe LayoutDoStatus(const TZeltMDFe&) {
  return TLayOutMDFe::LayMDFeStatusServico;
}

// The status service address of a family for the UF the component is set to; empty when none.
std::string UrlStatus(TComponentesVerificacao& c, TFamiliaStatus f) {
  return c.Visitar(f, [](auto& z) {
    double versao = 0;
    std::string url;
    z.LerServicoDeParams(LayoutDoStatus(z), versao, url);
    return url;
  });
}

std::string IdCertificado(const TCertificadoEscolhido& c) {
  return c.NumeroSerie.empty() ? c.ArquivoPFX : c.NumeroSerie;
}

}  // namespace

bool TConjuntoUFs::Contem(std::string_view sigla) const {
  const int i = IndiceUF(sigla);
  return i >= 0 && FBits.test(static_cast<std::size_t>(i));
}

TConjuntoUFs& TConjuntoUFs::Incluir(std::string_view sigla) {
  const int i = IndiceUF(sigla);
  if (i < 0) throw EVerificacao("UF inválida: " + std::string(sigla));
  FBits.set(static_cast<std::size_t>(i));
  return *this;
}

TEstadoCelula EstadoDaResposta(const TRespostaStatus& r) {
  if (!r.Executou) return TEstadoCelula::ecErro;
  return r.EmOperacao ? TEstadoCelula::ecEmOperacao : TEstadoCelula::ecFalha;
}

TPanorama::TPanorama(TOpcoesPanorama Opcoes) : FOpcoes(std::move(Opcoes)) {}

TPanorama::~TPanorama() = default;

std::unique_ptr<TComponentesVerificacao> TPanorama::NovosComponentes(TConjuntoFamilias Familias) const {
  auto c = std::make_unique<TComponentesVerificacao>(Familias);
  c->Ajustar(FOpcoes.Ajustes);
  return c;
}

TComponentesVerificacao& TPanorama::Resolvedor() {
  if (!FResolvedor) FResolvedor = NovosComponentes(FOpcoes.Familias);
  return *FResolvedor;
}

TComponentesVerificacao& TPanorama::ComponentesPara(TTrabalhador& t, const TEndpoint& e) {
  const std::size_t i = Indice(e.Familia);
  if (!t.Componentes[i]) {
    t.Componentes[i] = NovosComponentes(TConjuntoFamilias::Nenhuma().Incluir(e.Familia));
    t.PastasLogs[i] = t.Componentes[i]->Componente(e.Familia).Configuracoes().Arquivos().PathSalvar();
  }
  TComponentesVerificacao& c = *t.Componentes[i];
  if (!t.PastasLogs[i].empty()) {
    c.Componente(e.Familia).Configuracoes().Arquivos().SetPathSalvar(
        (std::filesystem::path(t.PastasLogs[i]) / e.UFRepresentante).string());
  }
  return c;
}

void TPanorama::Resolver() {
  // Addresses are read on one component set; each (family, URL) pair becomes one endpoint.
  TComponentesVerificacao& c = Resolvedor();
  std::map<std::string, int> porUrl;
  const auto& ufs = TabelaUF();
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    const std::string uf = ufs[iu].sigla;
    if (!FOpcoes.UFs.Contem(iu)) {
      for (TCelula& cel : FResultado.Celulas[iu]) cel.Estado = TEstadoCelula::ecNaoSelecionada;
      continue;
    }
    c.ParaCada([&](TZeltDFe& z) { z.Configuracoes().WebServices().SetUF(uf); });
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      TCelula& cel = FResultado.Celulas[iu][Indice(f)];
      if (!FOpcoes.Familias.Contem(f)) {
        cel.Estado = TEstadoCelula::ecNaoSelecionada;
        continue;
      }
      std::string url;
      try {
        url = UrlStatus(c, f);
      } catch (const std::exception& e) {
        cel.Estado = TEstadoCelula::ecErro;
        cel.Texto = e.what();
        continue;
      }
      if (url.empty()) {
        cel.Estado = TEstadoCelula::ecNaoAtendida;
        cel.Texto = std::string(NomeFamilia(f)) + ": Estado " + uf + " não atendida.";
        continue;
      }
      // NF-e and NFC-e ask the same document; other families never share an address with them.
      const std::string chave =
          (f == TFamiliaStatus::fsNFCe ? std::string("NFe") : std::string(NomeFamilia(f))) + "|" + url;
      auto [it, novo] = porUrl.emplace(chave, static_cast<int>(FResultado.Endpoints.size()));
      if (novo) {
        TEndpoint e;
        e.URL = url;
        e.Familia = f;
        e.UFRepresentante = uf;
        FResultado.Endpoints.push_back(std::move(e));
      }
      FResultado.Endpoints[static_cast<std::size_t>(it->second)].Atende.emplace_back(uf, f);
      cel.Endpoint = it->second;
    }
  }
  FResolvido = true;
}

void TPanorama::ChamarEndpoints(const std::vector<int>& indices) {
  const std::size_t n = std::min<std::size_t>(std::max(1u, FOpcoes.Concorrencia), indices.size());
  // Sized before any thread starts: a worker only touches its own entry.
  if (FTrabalhadores.size() < n) FTrabalhadores.resize(n);
  std::atomic<std::size_t> proximo{0};
  auto trabalhar = [&](std::size_t t) {
    for (std::size_t i = proximo++; i < indices.size(); i = proximo++) {
      const auto indice = static_cast<std::size_t>(indices[i]);
      TEndpoint& e = FResultado.Endpoints[indice];
      try {
        TComponentesVerificacao& c = ComponentesPara(FTrabalhadores[t], e);
        c.Componente(e.Familia).Configuracoes().WebServices().SetUF(e.UFRepresentante);
        e.Resposta = ExecutarStatusServico(c, e.Familia);
      } catch (const std::exception& x) {
        // The worker's components could not be set up (the services INI went away since the
        // round began): this endpoint fails, the others go on.
        TRespostaStatus r;
        r.Familia = e.Familia;
        r.Excecao = std::current_exception();
        r.TextoErro = x.what();
        r.Diagnostico = DiagnosticarExcecao({false, 0, 0, x.what()});
        e.Resposta = std::move(r);
      }
      if (FOnEndpoint) {
        const std::lock_guard trava(FAviso);
        FOnEndpoint(indice, e);
      }
    }
  };
  std::vector<std::jthread> threads;
  for (std::size_t t = 1; t < n; ++t) threads.emplace_back(trabalhar, t);
  if (n > 0) trabalhar(0);
}

const TResultadoPanorama& TPanorama::Rodar() {
  const auto inicio = TRelogioPanorama::now();
  ++FResultado.Rodada;
  if (!FResolvido) Resolver();

  FResultado.InternetOnline = TSondaInternet(FOpcoes.Sonda).Conectar();
  try {
    auto& ssl = Resolvedor().Principal().SSL();
    FResultado.Validade = ValidadeDoCertificado(ssl, TDataHora::Agora());
    FResultado.SerieCertificado = ssl.CertNumeroSerie();
  } catch (const std::exception& e) {
    throw EVerificacao(e.what());
  }

  std::vector<int> chamar;
  if (FResultado.InternetOnline && FResultado.Validade.Utilizavel()) {
    const std::string cert = IdCertificado(FOpcoes.Ajustes.Certificado);
    const auto relogio = [this] { return FOpcoes.Relogio ? FOpcoes.Relogio() : TRelogioPanorama::now(); };
    const auto agora = relogio();
    for (std::size_t i = 0; i < FResultado.Endpoints.size(); ++i) {
      TEndpoint& e = FResultado.Endpoints[i];
      e.Espera = FLimite.Consultar(e.URL, cert, agora);
      if (e.Espera.Motivo == TLimiteChamadas::TMotivo::mcNenhum) chamar.push_back(static_cast<int>(i));
    }
    ChamarEndpoints(chamar);
    const auto fim = relogio();
    for (int i : chamar) {
      TEndpoint& e = FResultado.Endpoints[static_cast<std::size_t>(i)];
      e.Consultado = true;
      FLimite.Registrar(e.URL, cert, fim, e.Resposta.Retorno.cStat);
    }
  }
  PreencherCelulas();
  FResultado.DuracaoMs = MsDesde(inicio);
  return FResultado;
}

void TPanorama::PreencherCelulas() {
  for (auto& linha : FResultado.Celulas) {
    for (TCelula& cel : linha) {
      if (cel.Endpoint < 0) continue;
      const TEndpoint& e = FResultado.Endpoints[static_cast<std::size_t>(cel.Endpoint)];
      if (!FResultado.InternetOnline) {
        cel.Estado = TEstadoCelula::ecContingencia;
      } else if (!FResultado.Validade.Utilizavel()) {
        cel.Estado = TEstadoCelula::ecImpossivel;
      } else if (!e.Consultado) {
        cel.Estado = TEstadoCelula::ecAdiada;
      } else {
        cel.Estado = EstadoDaResposta(e.Resposta);
      }
    }
  }
}

}  // namespace quorel
