#pragma once
// The all-UF panorama: every UF × the chosen families × one environment. Each distinct endpoint
// is asked once, and its answer is shared by every UF it serves (SVRS answers for many states);
// the calls run at once up to a bound. In a loop the rate rules of TLimiteChamadas hold: an
// endpoint that may not be asked yet keeps its last answer and says until when it waits.

#include <array>
#include <chrono>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LimiteChamadas.h"
#include "cli/OpcoesLinha.h"
#include "cli/Preparacao.h"
#include "verificacao/TChamadaStatus.h"
#include "verificacao/TValidadeCertificado.h"

namespace quorel::cli {

// One distinct endpoint and the UFs it answers for.
struct TEndpoint {
  std::string URL;
  TFamiliaStatus Familia = TFamiliaStatus::fsNFe;  // the family of the representative call
  std::string UFRepresentante;                     // the UF whose cUF goes in the request
  std::vector<std::pair<std::string, TFamiliaStatus>> Atende;
  bool Consultado = false;  // asked at least once
  TRespostaStatus Resposta;
  TLimiteChamadas::TEspera Espera;  // set when this round did not ask it
};

enum class TEstadoCelula {
  ecEmOperacao,
  ecFalha,
  ecErro,
  ecNaoAtendida,
  ecContingencia,
  ecImpossivel,
  ecAdiada
};

struct TCelula {
  TEstadoCelula Estado = TEstadoCelula::ecErro;
  int Endpoint = -1;  // index into Endpoints, -1 when no call belongs to the cell
  std::string Texto;  // for a cell without an endpoint: why
};

struct TResultadoPanorama {
  bool InternetOnline = false;
  TValidadeCertificado Validade;
  std::vector<TEndpoint> Endpoints;
  std::array<std::array<TCelula, kNumFamilias>, kNumUFs> Celulas{};
  unsigned Rodada = 0;
  std::int64_t DuracaoMs = 0;
};

class TPanorama {
 public:
  TPanorama(const TOpcoesLinha& o, TPreparo p);
  ~TPanorama();
  TPanorama(const TPanorama&) = delete;
  TPanorama& operator=(const TPanorama&) = delete;

  // One round: probe, certificate, then every endpoint the rate rules allow, at once up to the bound.
  // Raises EArgumento when the certificate cannot be read or no address can be resolved.
  const TResultadoPanorama& Rodar();
  const TResultadoPanorama& Resultado() const { return FResultado; }

 private:
  void Resolver();
  void ChamarEndpoints(const std::vector<int>& indices);
  void PreencherCelulas();

  TOpcoesLinha FOpcoes;
  TPreparo FPreparo;
  std::vector<std::unique_ptr<TComponentesVerificacao>> FTrabalhadores;
  TLimiteChamadas FLimite;
  TResultadoPanorama FResultado;
  bool FResolvido = false;
};

std::string MatrizPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o, bool cores);
nlohmann::json JsonPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o);
// 0 every cell in operation, 1 otherwise.
int CodigoSaidaPanorama(const TResultadoPanorama& r, const TOpcoesLinha& o);

// Runs the panorama once, or every o.IntervaloSeg seconds (o.Rodadas rounds, or forever).
int ExecutarPanorama(const TOpcoesLinha& o, std::ostream& saida);

}  // namespace quorel::cli
