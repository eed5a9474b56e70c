#pragma once
// Scenario of the SEFAZ simulator: an ordered list of rules, each with selectors (path, layout,
// request count) and actions (cStat, texts, delay, HTTP status, fault). The first rule whose selectors
// all match decides how a request is answered; without one the request gets cStat 107.

#include <cstddef>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorel::sim {

class ECenario : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TFalha {
  Nenhuma,
  Reset,      // TCP reset, no reply
  Tls,        // raw bytes injected into the TLS stream, then the connection dies
  Soap,       // SOAP fault (HTTP 500 unless http= says otherwise)
  Html,       // HTML page
  Texto,      // text/plain body
  Truncado,   // Content-Length announced, half the body sent
  Enorme,     // a valid reply padded to tamanho= bytes
  Silencio,   // accepts the request and never answers
  Vazio,      // empty body
  Lixo,       // bytes that are not XML, with the SOAP content type
  Gotejar,    // a valid reply sent a few bytes at a time, gota= ms apart
  Nua,        // the status document alone, without SOAP envelope
  Entidades,  // a valid reply whose xMotivo is tamanho= bytes of character references
};

// How one request is answered.
struct TAcao {
  int CStat = 107;
  // cStat written exactly so (a sign, letters, blanks) instead of the number; the reply still takes
  // the default texts of cStat.
  std::optional<std::string> CStatTexto;
  std::optional<std::string> XMotivo;
  std::optional<std::string> XObs;
  std::optional<std::string> DhRetorno;
  int tMed = 1;
  int AtrasoMs = 0;
  std::optional<int> StatusHttp;
  TFalha Falha = TFalha::Nenhuma;
  std::size_t Tamanho = 32u << 20;  // body size of falha=enorme; xMotivo size of falha=entidades
  int GotaMs = 500;                 // falha=gotejar: wait between two pieces of the reply
  std::optional<std::string> TipoConteudo;
  // GET ?wsdl: the WSDL served with this target namespace instead of the layout's.
  std::optional<std::string> WsdlNamespace;
};

// Which request a rule applies to.
struct TSeletor {
  std::string Caminho;  // glob over the URL path; empty = any
  std::string Servico;  // layout id or its prefix ("nfe400", "cte", ...); empty = any
  std::size_t NDe = 1;  // n-th request matching Caminho and Servico, 1-based, inclusive range
  std::size_t NAte = static_cast<std::size_t>(-1);
};

struct TRegra {
  TSeletor Seletor;
  TAcao Acao;
  std::string Texto;  // the rule as written, for logs
};

// Parses one rule, e.g. `caminho=/ws/* servico=nfe400 n=2-3 cstat=108 atraso=200`. In xmotivo= and
// xobs= and cstatbruto= "\xHH" stands for the byte HH and "\\" for a backslash,
// so a rule can send control characters and bytes that are not UTF-8.
TRegra LerRegra(std::string_view linha);

class TCenario {
 public:
  void Adicionar(TRegra regra);
  // Adds every rule of a scenario text: one rule per line, "#" starts a comment, blank lines ignored.
  void AdicionarTexto(std::string_view texto, std::string_view origem);
  std::size_t Quantidade() const { return FRegras.size(); }

  // Counts the request against every rule whose path and layout selectors match, then returns the
  // action of the first rule that matches in full. Thread-safe; the counting order is arrival order.
  TAcao Escolher(std::string_view caminho, std::string_view servico, std::string* regraUsada = nullptr);

 private:
  std::vector<TRegra> FRegras;
  std::vector<std::size_t> FContagens;
  std::mutex FTrava;
};

// Default status text of a cStat (the national code tables' wording).
std::string XMotivoPadrao(int cStat);

}  // namespace quorel::sim
