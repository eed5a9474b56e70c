#pragma once
// The options of quorel-status: the groups several commands share, each declared once here and reused
// by every command that takes it, and the options of the program alone (one UF, the panorama, the
// watch, the demo). Each command keeps its own options beside its class (cli/LinhaDeComando.h has
// the table). Reading never touches the network or the certificate; it only checks the shape of what
// was given.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "verificacao/TPanorama.h"
#include "verificacao/TResultadoEtapa.h"
#include "xml/Codigos.h"

namespace CLI {
class App;
}

namespace quorel::cli {

// A command line that cannot be run; the message is the one line shown on stderr.
class EArgumento : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the certificate's password (PFX password or token PIN) comes from. It never comes from the
// command line itself.
struct TOpcoesSenha {
  std::string SenhaArquivo;   // a file whose first line is the password
  std::string SenhaVariavel;  // an environment variable that holds it
};

// The certificate: a serial number from the store, or a PFX file; and its password.
struct TOpcoesCertificado : TOpcoesSenha {
  std::string NumeroSerie;
  std::string ArquivoPFX;
};

// How the calls reach the SEFAZ.
struct TOpcoesRede {
  std::int32_t TempoLimiteMs = 0;  // 0: the components' default
  bool VerificarServidor = false;  // strict mode: an unproven SEFAZ server fails its call
  std::string Proxy;               // host:port
  std::string ProxyUsuario;        // user; the proxy password comes from QUOREL_PROXY_SENHA
};

// What a command that calls the SEFAZ needs: certificate, network, address table, logs folder and the
// environment asked.
struct TOpcoesConsulta : TOpcoesCertificado, TOpcoesRede {
  std::string IniServicos;
  std::string PastaLogs;
  TdoxTipoAmbiente Ambiente = TdoxTipoAmbiente::taProducao;
};

// Where the checks are recorded.
struct TOpcoesRegistro {
  bool SemHistorico = false;
  std::string ArquivoHistorico;  // empty: the user's default file
};

// The program alone, without a command word: one UF, the panorama, the watch, the demo.
struct TOpcoesLinha : TOpcoesConsulta, TOpcoesRegistro {
  std::string UF = "SP";
  bool TodasUFs = false;
  TConjuntoFamilias Familias{};
  std::string Sonda;  // host[:port] of the internet probe; empty: QUOREL_PROBE_HOST or the default

  bool Json = false;
  std::optional<bool> Cores;  // empty: colours when stdout is a terminal

  unsigned Concorrencia = kConcorrenciaMaxima;  // panorama: status calls at once, never above the endpoints
  unsigned IntervaloSeg = 0;                    // panorama loop: seconds between rounds; 0: one round
  unsigned Rodadas = 0;                         // loop: rounds to run; 0: until interrupted

  // Watch: a command run on every change of a service, the Prometheus exposition served at an address
  // and/or written to a file after every round.
  std::string AoMudar;
  std::string Metricas;  // host:port
  std::string MetricasArquivo;
};

// Declarations of the shared groups, bound to the fields given. `ajuda` texts left empty take the
// program's own. None raises.
void DeclararCertificado(CLI::App& app, TOpcoesCertificado& o, std::string_view ajudaSerie = {},
                         std::string_view ajudaPfx = {});
void DeclararSenha(CLI::App& app, TOpcoesSenha& o);
void DeclararRede(CLI::App& app, TOpcoesRede& o, std::string_view ajudaTempoLimite = {},
                  std::string_view ajudaVerificarServidor = {});
void DeclararArquivoServicos(CLI::App& app, std::string& arquivo, std::string_view ajuda = {});
void DeclararLogs(CLI::App& app, std::string& pasta, std::string_view ajuda = {});
void DeclararArquivoHistorico(CLI::App& app, std::string& arquivo);
void DeclararJson(CLI::App& app, bool& json);

// Checks of the shared groups; each raises EArgumento.
void ConferirSenha(const TOpcoesSenha& o);
void ConferirCertificado(const TOpcoesCertificado& o);
void ConferirRede(const TOpcoesRede& o);

// Pieces of the reading every command shares; each raises EArgumento for a value it does not know.
// "producao"/"homologacao" (also 1/2, P/H, with or without accents).
TdoxTipoAmbiente LerAmbiente(const std::string& v);
// Comma-separated family names; no list gives the default set, and Todas (--todas-familias) every family.
TConjuntoFamilias LerFamilias(const std::vector<std::string>& nomes, bool Todas = false);
// The help of --familias, from the family table: the names it takes, the default (Padrao: the default
// set's names when empty) and the models a family's status service answers besides its own.
std::string AjudaFamilias(std::string_view Padrao = {});
// The families' names (machine names, or labels for people), in chain order; only the default ones when
// SoPadrao. "NFe, CTe ou MDFe".
std::string NomesDasFamilias(bool SoPadrao, std::string_view separador, std::string_view ultimo,
                             bool Rotulos = false);
// Comma-separated UF siglas, upper-cased.
std::vector<std::string> LerUFs(const std::vector<std::string>& listas);

}  // namespace quorel::cli
