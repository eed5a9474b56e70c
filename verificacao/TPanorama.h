#pragma once
// The panorama: the chosen UFs × the chosen families × one environment. Each distinct endpoint is
// asked once, and its answer is shared by every UF it serves (SVRS answers for many states); the
// calls run at once up to a bound (by default one per distinct endpoint, up to
// kConcorrenciaMaxima), each worker with its own components, built for the families it meets, so no
// component ever runs two calls at once; every component shares the decoded certificate and the
// parsed address table. From the second round on the rate rules of TLimiteChamadas hold, whatever
// the pace of the rounds: an endpoint that may not be asked yet keeps its last answer and says until
// when it waits.
//
// Widget- and printing-free: the command line prints the matrix and the JSON, the window draws the
// cells. Rodar blocks until the round ends; OnEndpoint reports each answer as it arrives.

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "verificacao/TAjustesComponentes.h"
#include "verificacao/TChamadaStatus.h"
#include "verificacao/TComponentesVerificacao.h"
#include "verificacao/TLimiteChamadas.h"
#include "verificacao/TValidadeCertificado.h"

namespace quorel {

// A set of UFs of TabelaUF(); all 27 by default.
class TConjuntoUFs {
 public:
  TConjuntoUFs() { FBits.set(); }
  static TConjuntoUFs Nenhuma() {
    TConjuntoUFs c;
    c.FBits.reset();
    return c;
  }
  // By position in TabelaUF().
  bool Contem(std::size_t indice) const { return indice < kNumUFs && FBits.test(indice); }
  // By letters ("SP"); false for letters not in the table.
  bool Contem(std::string_view sigla) const;
  // Raises EVerificacao for letters not in the table.
  TConjuntoUFs& Incluir(std::string_view sigla);
  bool Vazio() const { return FBits.none(); }

 private:
  std::bitset<kNumUFs> FBits;
};

// The default bound of calls at once: enough for every distinct endpoint of the tables (23 in
// production) to be asked at the same time, so a round takes about as long as its slowest server.
inline constexpr unsigned kConcorrenciaMaxima = 32;

struct TOpcoesPanorama {
  TAjustesComponentes Ajustes{};  // certificate, folders, environment, time-out, proxy, services INI
  TConjuntoUFs UFs{};
  TConjuntoFamilias Familias{};
  // Status calls at once, never more than the endpoints to ask (0 counts as 1).
  unsigned Concorrencia = kConcorrenciaMaxima;
  std::string Sonda{};  // host[:port] of the internet probe; empty: QUOREL_PROBE_HOST or the default
  // The rate rules' clock; empty: the steady clock. A soak moves it on so that every round calls.
  std::function<TLimiteChamadas::TRelogio::time_point()> Relogio{};

  // Moved, or copied on purpose: the settings hold secrets.
  TOpcoesPanorama Copia() const { return {Ajustes.Copia(), UFs, Familias, Concorrencia, Sonda, Relogio}; }
};

// One distinct endpoint and the UFs it answers for.
struct TEndpoint {
  std::string URL;
  TFamiliaStatus Familia = TFamiliaStatus::fsNFe;  // the family of the representative call
  std::string UFRepresentante;                     // the UF whose cUF goes in the request
  std::vector<std::pair<std::string, TFamiliaStatus>> Atende;
  bool Consultado = false;        // answered (or failed) at least once: Resposta holds the last
  unsigned RodadaConsultada = 0;  // the round that last asked it (Resposta is that round's)
  TRespostaStatus Resposta;
  TLimiteChamadas::TEspera Espera;  // set when this round did not ask it
};

enum class TEstadoCelula : std::uint8_t {
  ecEmOperacao,
  ecFalha,
  ecErro,
  ecNaoAtendida,
  ecContingencia,
  ecImpossivel,
  ecAdiada,
  ecNaoSelecionada  // the UF or the family was left out
};

// Stable machine name of a state ("em-operacao", "falha", ...) and its short text for people ("em
// operação", ...). Never raise.
std::string_view NomeEstadoCelula(TEstadoCelula e) noexcept;
std::string_view DescricaoEstadoCelula(TEstadoCelula e) noexcept;

struct TCelula {
  TEstadoCelula Estado = TEstadoCelula::ecErro;
  int Endpoint = -1;  // index into Endpoints, -1 when no call belongs to the cell
  std::string Texto;  // for a cell without an endpoint: why
};

struct TResultadoPanorama {
  bool InternetOnline = false;
  TValidadeCertificado Validade;
  std::string SerieCertificado;  // the certificate's serial number, as the store writes it
  std::vector<TEndpoint> Endpoints;
  // By position in TabelaUF(), then by family (Indice).
  std::array<std::array<TCelula, kNumFamilias>, kNumUFs> Celulas{};
  unsigned Rodada = 0;
  std::int64_t DuracaoMs = 0;
  // The round was stopped: endpoints it did not get to keep their earlier answer (RodadaConsultada).
  bool Cancelada = false;

  // The distinct reasons why this round's logs could not be kept, in endpoint order.
  std::vector<std::string> AvisosLog() const;
};

// The state of a cell whose endpoint was asked this round.
TEstadoCelula EstadoDaResposta(const TRespostaStatus& r);

class TPanorama {
 public:
  // An endpoint was answered (or failed) this round: its index into Endpoints and the endpoint.
  // Runs on the worker thread that made the call, one report at a time.
  using TOnEndpoint = std::function<void(std::size_t Indice, const TEndpoint& Endpoint)>;

  explicit TPanorama(TOpcoesPanorama Opcoes);
  ~TPanorama();
  TPanorama(const TPanorama&) = delete;
  TPanorama& operator=(const TPanorama&) = delete;

  void SetOnEndpoint(TOnEndpoint v) { FOnEndpoint = std::move(v); }
  // New settings for the calls (a replaced certificate, its password): the next round reads the
  // certificate with them; the endpoints, their last answers and the rate rules stay. Never raises.
  void TrocarAjustes(TAjustesComponentes Ajustes);

  // One round: probe, certificate, then every endpoint the rate rules allow, at once up to the
  // bound. A stop requested on `parada` ends the calls under way at once and starts no more; the
  // round then says Cancelada. Raises EVerificacao when the certificate cannot be read, and what
  // reading the services INI raises; a call that fails never raises (it is described in its endpoint).
  const TResultadoPanorama& Rodar(std::stop_token parada = {});
  const TResultadoPanorama& Resultado() const { return FResultado; }
  const TOpcoesPanorama& Opcoes() const { return FOpcoes; }

 private:
  // One worker's components, one set per family it has called (chain order), and each one's logs
  // folder as its settings gave it.
  struct TTrabalhador {
    std::array<std::unique_ptr<TComponentesVerificacao>, kNumFamilias> Componentes;
    std::array<std::string, kNumFamilias> PastasLogs;
  };

  // The components of the given families, set up with the round's settings.
  std::unique_ptr<TComponentesVerificacao> NovosComponentes(TConjuntoFamilias Familias) const;
  // The worker's component set for the endpoint's family (built on first use), its logs pointed at
  // a subfolder named after the UF asked, so that the calls of a round land apart, one folder per UF.
  TComponentesVerificacao& ComponentesPara(TTrabalhador& t, const TEndpoint& e);
  TComponentesVerificacao& Resolvedor();
  void Resolver();
  void ChamarEndpoints(const std::vector<int>& indices, const std::stop_token& parada);
  void PreencherCelulas();

  TOpcoesPanorama FOpcoes;
  // Reads the address tables and the certificate on the calling thread; never calls.
  std::unique_ptr<TComponentesVerificacao> FResolvedor;
  std::vector<TTrabalhador> FTrabalhadores;
  TLimiteChamadas FLimite;
  std::string FCertificado;  // the rate rules' key of the certificate
  TResultadoPanorama FResultado;
  bool FResolvido = false;
  TOnEndpoint FOnEndpoint;
  std::mutex FAviso;
};

}  // namespace quorel
