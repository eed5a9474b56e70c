#pragma once
// Starts the local SEFAZ simulator (tools/quorel-sefaz-sim) for one test and stops it on destruction.
//
//   quorel::teste::TSimuladorSefaz sim({.Regras = {"servico=cte n=2 cstat=108"}});
//   transporte.Postar(sim.Url("/ws/NFeStatusServico4.asmx"), ...);
//   auto pedidos = sim.Requisicoes();   // what reached the wire, in arrival order
//
// The server certificate is the test PKI's (QUOREL_PKI_DIR, ctest fixture `pki`) and, unless told
// otherwise, it demands a client certificate issued by the PKI's CA.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/PastaTemporaria.h"
#include "xml/Processo.h"

namespace quorel::teste {

struct TRequisicaoGravada {
  std::string Metodo, Caminho;
  std::vector<std::pair<std::string, std::string>> Cabecalhos;
  std::string Corpo;
  std::string SujeitoCliente;  // RFC 2253 subject of the client certificate; empty when none

  // Value of the header (name compared without regard to case); empty when absent.
  std::string Cabecalho(std::string_view nome) const;
};

class TSimuladorSefaz {
 public:
  struct TOpcoes {
    std::vector<std::string> Regras{};  // --regra values, in order
    bool ExigirCertificadoCliente = true;
    std::string TlsMax{};  // "1.2" etc.; empty = library default
    std::string Agora{};   // fixed dhRecbto; empty = real clock
    bool Estrito = false;
    double LimiteSegundos = 120;
    // Client certificates are checked against this PEM file instead of the PKI's CA bundle (a file
    // that does not hold the client's CA makes the server refuse the client certificate).
    std::string CaCliente{};
    // The server's certificate (with its chain) and key, file names in the PKI folder; empty =
    // server-chain.pem and server.key.
    std::string Certificado{};
    std::string Chave{};
    // Only DHE over TLS 1.2 with a 1024-bit Diffie-Hellman group.
    bool Dhe1024 = false;
  };

  TSimuladorSefaz() : TSimuladorSefaz(TOpcoes{}) {}
  explicit TSimuladorSefaz(TOpcoes opcoes);
  ~TSimuladorSefaz();
  TSimuladorSefaz(const TSimuladorSefaz&) = delete;
  TSimuladorSefaz& operator=(const TSimuladorSefaz&) = delete;

  int Porta() const { return FPorta; }
  // https://127.0.0.1:<port><caminho>
  std::string Url(std::string_view caminho = "/ws") const;
  // Every request recorded so far, in arrival order.
  std::vector<TRequisicaoGravada> Requisicoes() const;
  // Waits up to `limite` until at least n requests were recorded (each is recorded as it arrives,
  // before it is answered); true when they were. Raises std::runtime_error when the recordings
  // folder cannot be watched.
  bool EsperarRequisicoes(std::size_t n, std::chrono::milliseconds limite) const;
  // Waits up to `segundos` for the simulator to end on its own (time limit); true when it did.
  bool EsperarFim(double segundos);
  // Stops the simulator now (the destructor does it otherwise); returns its exit status.
  int Parar();

  static std::string PastaPki();
  static std::string Executavel();

 private:
  TPastaTemporaria FPasta;  // the recordings
  std::unique_ptr<TProcesso> FProcesso;
  int FPorta = 0;
};

}  // namespace quorel::teste
