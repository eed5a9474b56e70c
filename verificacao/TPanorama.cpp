/*
 * Runs one round of status checks over the matrix of UFs and families. On the first round,
 * Resolver maps each selected cell to a distinct endpoint, keyed by document and URL. Each round,
 * Rodar probes the internet and reads the certificate's validity, then asks FLimite which
 * endpoints may be called. ChamarEndpoints spreads those calls over worker threads that take
 * indices from a shared atomic counter, and Rodar records the answers in FLimite. PreencherCelulas
 * then sets every cell's state from the round-wide conditions and its endpoint. FResultado
 * persists across rounds, and its Rodada counter tells this round's answers from older ones.
 */
#include "verificacao/TPanorama.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "dfe/TConfiguracoes.h"
#include "verificacao/EVerificacao.h"
#include "verificacao/TSondaInternet.h"
#include "xml/NomesEnum.h"

namespace quorel {

namespace {

using TRelogioPanorama = TLimiteChamadas::TRelogio;

// Elapsed milliseconds on the steady clock since `inicio`; Rodar uses it for DuracaoMs.
std::int64_t MsDesde(TRelogioPanorama::time_point inicio) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TRelogioPanorama::now() - inicio).count();
}

// Linear search of TabelaUF(); returns -1 for letters not in the table, so every caller must check
// the sign before using the result as a bit index.
int IndiceUF(std::string_view sigla) {
  const auto& ufs = TabelaUF();
  for (int i = 0; i < kNumUFs; ++i) {
    if (sigla == ufs[i].sigla) return i;
  }
  return -1;
}

// Listed in the declaration order of TEstadoCelula, as are the descriptions below; adding or
// moving a state means editing both lists.
constexpr TNomesEnum<TEstadoCelula, 8> kNomesEstado({"em-operacao", "falha", "erro", "nao-atendida",
                                                     "contingencia", "impossivel-verificar", "adiada",
                                                     "nao-selecionada"});
constexpr TNomesEnum<TEstadoCelula, 8> kDescricoesEstado(
    {"em operação", "fora de operação", "erro na consulta", "não atendida", "contingência (internet offline)",
     "impossível verificar (certificado vencido ou ainda não válido)",
     "aguardando a próxima consulta permitida", "não consultada"});

// The rate rules' key for the certificate: its serial number, or the PFX file path when no serial
// is known.
std::string IdCertificado(const TCertificadoEscolhido& c) {
  return c.NumeroSerie.empty() ? c.ArquivoPFX : c.NumeroSerie;
}

}  // namespace

// Only endpoints asked in the current round count, so warnings from older answers are dropped;
// duplicates keep their first occurrence, in endpoint order.
std::vector<std::string> TResultadoPanorama::AvisosLog() const {
  std::vector<std::string> v;
  for (const TEndpoint& e : Endpoints) {
    const std::string& a = e.Resposta.AvisoLog;
    if (e.RodadaConsultada == Rodada && !a.empty() && std::find(v.begin(), v.end(), a) == v.end())
      v.push_back(a);
  }
  return v;
}

std::string_view NomeEstadoCelula(TEstadoCelula e) noexcept {
  return kNomesEstado(e);
}

std::string_view DescricaoEstadoCelula(TEstadoCelula e) noexcept {
  return kDescricoesEstado(e);
}

// Unknown letters give false here, where Incluir raises.
bool TConjuntoUFs::Contem(std::string_view sigla) const {
  const int i = IndiceUF(sigla);
  return i >= 0 && FBits.test(static_cast<std::size_t>(i));
}

// Returns *this so that inclusions chain: Nenhuma().Incluir("SP").Incluir("RJ").
TConjuntoUFs& TConjuntoUFs::Incluir(std::string_view sigla) {
  const int i = IndiceUF(sigla);
  if (i < 0) throw EVerificacao("UF inválida: " + std::string(sigla));
  FBits.set(static_cast<std::size_t>(i));
  return *this;
}

// Executou false means the call did not run through, so the cell shows an error rather than an
// outage.
TEstadoCelula EstadoDaResposta(const TRespostaStatus& r) {
  if (!r.Executou) return TEstadoCelula::ecErro;
  return r.EmOperacao ? TEstadoCelula::ecEmOperacao : TEstadoCelula::ecFalha;
}

// FCertificado is computed once, from the settings given here; TrocarAjustes leaves it unchanged.
TPanorama::TPanorama(TOpcoesPanorama Opcoes)
    : FOpcoes(std::move(Opcoes)), FCertificado(IdCertificado(FOpcoes.Ajustes.Certificado)) {}

TPanorama::~TPanorama() = default;

// FResolvido stays set, so the endpoints and cells of the first round are kept; only the
// components are rebuilt, lazily, by Resolvedor and ComponentesPara.
void TPanorama::TrocarAjustes(TAjustesComponentes Ajustes) {
  FOpcoes.Ajustes = std::move(Ajustes);
  // Components hold the certificate they read: the next round builds them anew.
  FResolvedor.reset();
  FTrabalhadores.clear();
}

std::unique_ptr<TComponentesVerificacao> TPanorama::NovosComponentes(TConjuntoFamilias Familias) const {
  auto c = std::make_unique<TComponentesVerificacao>(Familias);
  c->Ajustar(FOpcoes.Ajustes);
  return c;
}

// Built on first use, and built again after TrocarAjustes has reset it, this time with the new
// settings.
TComponentesVerificacao& TPanorama::Resolvedor() {
  if (!FResolvedor) FResolvedor = NovosComponentes(FOpcoes.Familias);
  return *FResolvedor;
}

// The saved base folder is reused on every call, so a worker that moves between UFs writes to
// sibling subfolders. For example, with base "logs" an SP endpoint gets "logs/SP" and a later RS
// endpoint gets "logs/RS", not "logs/SP/RS". An empty base leaves the path untouched.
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
  // Maps "document|URL" to the endpoint's index in FResultado.Endpoints.
  std::map<std::string, int> porUrl;
  const auto& ufs = TabelaUF();
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    const std::string uf = ufs[iu].sigla;
    // A UF left out marks all its cells not selected; their Endpoint stays -1.
    if (!FOpcoes.UFs.Contem(iu)) {
      for (TCelula& cel : FResultado.Celulas[iu]) cel.Estado = TEstadoCelula::ecNaoSelecionada;
      continue;
    }
    // Every component is switched to this UF, so UrlStatus reads this UF's address.
    c.ParaCada([&](TZeltDFe& z) { z.Configuracoes().WebServices().SetUF(uf); });
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      TCelula& cel = FResultado.Celulas[iu][Indice(f)];
      if (!FOpcoes.Familias.Contem(f)) {
        cel.Estado = TEstadoCelula::ecNaoSelecionada;
        continue;
      }
      std::string url;
      // A lookup that raises marks only this cell as an error, keeping the message, and the loop
      // goes on.
      try {
        url = Familia(f).Kit.UrlStatus(c.Componente(f));
      } catch (const std::exception& e) {
        cel.Estado = TEstadoCelula::ecErro;
        cel.Texto = e.what();
        continue;
      }
      if (url.empty()) {
        cel.Estado = TEstadoCelula::ecNaoAtendida;
        cel.Texto = std::string(Familia(f).Prefixo) + "Estado " + uf + " não atendida.";
        continue;
      }
      // NF-e and NFC-e ask the same document; other families never share an address with them.
      const std::string chave = std::string(Familia(f).Documento) + "|" + url;
      // When the key already exists, emplace returns the existing index. The first UF to reach an
      // endpoint becomes its representative; later UFs are only appended to Atende. For example,
      // RS first and then SC on the same NF-e URL gives one endpoint, represented by RS, that
      // serves both.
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
  // Rodar calls Resolver only while this flag is clear; a second run would append duplicate
  // endpoints.
  FResolvido = true;
}

void TPanorama::ChamarEndpoints(const std::vector<int>& indices, const std::stop_token& parada) {
  // Concorrencia 0 gives 1 worker, 32 with 5 indices gives 5, and no indices gives 0, so no thread
  // starts.
  const std::size_t n = std::min<std::size_t>(std::max(1u, FOpcoes.Concorrencia), indices.size());
  // Sized before any thread starts: a worker only touches its own entry.
  if (FTrabalhadores.size() < n) FTrabalhadores.resize(n);
  // Each position is handed out once; a worker keeps taking positions until they run out or a stop
  // is requested.
  std::atomic<std::size_t> proximo{0};
  std::vector<char> tentouCancelada(FResultado.Endpoints.size());  // a worker writes only its own
  auto trabalhar = [&](std::size_t t) {
    for (std::size_t i = proximo++; i < indices.size() && !parada.stop_requested(); i = proximo++) {
      const auto indice = static_cast<std::size_t>(indices[i]);
      TEndpoint& e = FResultado.Endpoints[indice];
      try {
        TComponentesVerificacao& c = ComponentesPara(FTrabalhadores[t], e);
        TZeltDFe& z = c.Componente(e.Familia);
        z.Configuracoes().WebServices().SetUF(e.UFRepresentante);
        // Lets a stop end the call under way, not only keep later calls from starting.
        z.SSL().SetParada(parada);
        TRespostaStatus r = ExecutarStatusServico(c, e.Familia);
        // A call ended by the stop says nothing: the endpoint keeps its earlier answer.
        if (r.Cancelada) {
          tentouCancelada[indice] = r.Tentou;
          continue;
        }
        e.Resposta = std::move(r);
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
      // Set for answers and failures alike; cancelled calls skip it. This is how Rodar tells which
      // endpoints it may register.
      e.RodadaConsultada = FResultado.Rodada;
      // The mutex lets reports from different workers run one at a time, on the worker's own
      // thread.
      if (FOnEndpoint) {
        const std::lock_guard trava(FAviso);
        FOnEndpoint(indice, e);
      }
    }
  };
  {
    // The jthreads join when this block ends, before tentouCancelada is read; the calling thread
    // does the work of worker 0.
    std::vector<std::jthread> threads;
    for (std::size_t t = 1; t < n; ++t) threads.emplace_back(trabalhar, t);
    if (n > 0) trabalhar(0);
  }
  // A post cut short may have reached the server: the rate rules count it.
  for (std::size_t i = 0; i < tentouCancelada.size(); ++i) {
    // Registered with cStat 0, which Registrar takes as no answer, at the steady clock's current
    // time.
    if (tentouCancelada[i])
      FLimite.Registrar(FResultado.Endpoints[i].URL, FCertificado, TRelogioPanorama::now(), 0);
  }
}

const TResultadoPanorama& TPanorama::Rodar(std::stop_token parada) {
  const auto inicio = TRelogioPanorama::now();
  // Incremented first, so the first round is 1, while RodadaConsultada's default of 0 means never
  // asked.
  ++FResultado.Rodada;
  if (!FResolvido) Resolver();

  FResultado.Cancelada = false;
  FResultado.InternetOnline = TSondaInternet(FOpcoes.Sonda).Conectar(parada);
  // A failure to read the certificate is rethrown as EVerificacao, keeping its message.
  try {
    auto& ssl = Resolvedor().Principal().SSL();
    FResultado.Validade = ValidadeDoCertificado(ssl, TDataHora::Agora());
    FResultado.SerieCertificado = ssl.CertNumeroSerie();
  } catch (const std::exception& e) {
    throw EVerificacao(e.what());
  }

  std::vector<int> chamar;
  // When offline, with an unusable certificate, or already stopped, no call is made and each
  // endpoint keeps its Espera and Consultado from before.
  if (FResultado.InternetOnline && FResultado.Validade.Utilizavel() && !parada.stop_requested()) {
    const std::string& cert = FCertificado;
    const auto relogio = [this] { return FOpcoes.Relogio ? FOpcoes.Relogio() : TRelogioPanorama::now(); };
    const auto agora = relogio();
    for (std::size_t i = 0; i < FResultado.Endpoints.size(); ++i) {
      TEndpoint& e = FResultado.Endpoints[i];
      // Espera is refreshed for every endpoint, including those that will be called (mcNenhum).
      e.Espera = FLimite.Consultar(e.URL, cert, agora);
      if (e.Espera.Motivo == TLimiteChamadas::TMotivo::mcNenhum) chamar.push_back(static_cast<int>(i));
    }
    ChamarEndpoints(chamar, parada);
    // Taken once, after all the calls, so every answer is registered at the same time point.
    const auto fim = relogio();
    for (int i : chamar) {
      TEndpoint& e = FResultado.Endpoints[static_cast<std::size_t>(i)];
      // Skips endpoints that this round did not reach, or whose call was cancelled.
      if (e.RodadaConsultada != FResultado.Rodada) continue;
      e.Consultado = true;
      FLimite.Registrar(e.URL, cert, fim, e.Resposta.Retorno.cStat);
    }
  }
  FResultado.Cancelada = parada.stop_requested();
  PreencherCelulas();
  FResultado.DuracaoMs = MsDesde(inicio);
  return FResultado;
}

// The round-wide conditions come first: offline, then an unusable certificate, then never
// consulted, then the endpoint's answer. An endpoint held back by the rate rules but answered in
// an earlier round shows that earlier answer. Cells without an endpoint keep the state Resolver
// gave them.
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
