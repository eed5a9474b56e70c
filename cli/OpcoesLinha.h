#pragma once
// The options of quorel-status, read from the command line. Reading never touches the network or
// the certificate; it only checks the shape of what was given.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/OpcoesServicos.h"
#include "verificacao/TPanorama.h"
#include "verificacao/TResultadoEtapa.h"
#include "xml/Codigos.h"

namespace quorel::cli {

// A command line that cannot be run; the message is the one line shown on stderr.
class EArgumento : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What quorel-status was asked to do.
enum class TComandoLinha {
  clStatus,        // the verification (one UF, the panorama or the demo)
  clCertificados,  // list the store's certificates
  clImportar,      // put a PFX file into the store
  clHistorico,     // report on the history of checks
  clServicos,      // list the status address table, or check its endpoints (--verificar)
};

struct TOpcoesLinha {
  TComandoLinha Comando = TComandoLinha::clStatus;
  std::string ArquivoImportar;  // importar: the PFX file

  std::string UF = "SP";
  bool TodasUFs = false;
  TdoxTipoAmbiente Ambiente = TdoxTipoAmbiente::taProducao;
  TConjuntoFamilias Familias{};

  // Certificate: a serial number from the store, or a PFX file. The password (PFX password or
  // token PIN) never comes from the command line itself.
  std::string NumeroSerie;
  std::string ArquivoPFX;
  std::string SenhaArquivo;   // a file whose first line is the password
  std::string SenhaVariavel;  // an environment variable that holds it

  std::int32_t TempoLimiteMs = 0;  // 0: the components' default
  bool VerificarServidor = false;  // strict mode: an unproven SEFAZ server fails its call
  std::string Proxy;               // host:port
  std::string ProxyUsuario;        // user; the proxy password comes from QUOREL_PROXY_SENHA
  std::string IniServicos;
  std::string PastaLogs;
  std::string Sonda;  // host[:port] of the internet probe; empty: QUOREL_PROBE_HOST or the default

  bool Json = false;
  std::optional<bool> Cores;  // empty: colours when stdout is a terminal

  unsigned Concorrencia = kConcorrenciaMaxima;  // panorama: status calls at once, never above the endpoints
  unsigned IntervaloSeg = 0;                    // panorama loop: seconds between rounds; 0: one round
  unsigned Rodadas = 0;                         // loop: rounds to run; 0: until interrupted

  // History: every service check appended to ArquivoHistorico (empty: the user's default file).
  bool SemHistorico = false;
  std::string ArquivoHistorico;
  // historico: the window (texts as given: "7d", "24h", "2026-12-01", "2026-12-01T08:00"), the raw
  // rows as CSV, a picture file (.svg or .png).
  std::string Desde = "7d";
  std::string Ate;
  bool Csv = false;
  std::string Grafico;
  std::vector<std::string> UFsHistorico;  // --uf of historico: a list; empty: all

  // Watch (--intervalo): a command run on every change of a service, the Prometheus exposition
  // served at an address and/or written to a file after every round.
  std::string AoMudar;
  std::string Metricas;  // host:port
  std::string MetricasArquivo;

  bool Demo = false;
  bool Ajuda = false;  // --help was printed

  TOpcoesServicos Servicos;  // servicos
};

// Reads argv; prints --help/--version itself (Ajuda set). Raises EArgumento with one Portuguese line,
// CLI11's own complaints included.
TOpcoesLinha LerOpcoes(int argc, const char* const* argv);

// Pieces of the reading every command shares; each raises EArgumento for a value it does not know.
// "producao"/"homologacao" (also 1/2, P/H, with or without accents).
TdoxTipoAmbiente LerAmbiente(const std::string& v);
// Comma-separated family names; no list gives the default set, and Todas (--todas-familias) every family.
TConjuntoFamilias LerFamilias(const std::vector<std::string>& nomes, bool Todas = false);
// The help of --familias, from the family table: the names it takes, the default (Padrao: the default
// set's names when empty) and the models a family's status service answers besides its own.
std::string AjudaFamilias(std::string_view Padrao = {});
// Comma-separated UF siglas, upper-cased.
std::vector<std::string> LerUFs(const std::vector<std::string>& listas);

}  // namespace quorel::cli
