/*
 * Starts tinyproxy on a port chosen below the ephemeral range, with a configuration written into
 * the test's folder, and returns only once that port accepts connections.
 */
#include "tests/support/ProxyLocal.h"

#include <chrono>
#include <stdexcept>

#include "tests/support/Arquivos.h"
#include "tests/support/PortaLocal.h"

namespace quorel::teste {

namespace {

TOpcoesProcesso Iniciar(const std::filesystem::path& pasta, int porta, int destino,
                        const std::string& usuario, const std::string& senha) {
  const std::filesystem::path conf = pasta / "tinyproxy.conf";
  // BasicAuth requires the given user and password, and ConnectPort limits CONNECT to the
  // destination port. Listen and Allow keep the proxy on loopback.
  GravarArquivo(conf, "Port " + std::to_string(porta) +
                          "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\nBasicAuth " +
                          usuario + " " + senha + "\nConnectPort " + std::to_string(destino) +
                          "\nLogLevel Critical\n");
  return {.Argv = {"/usr/bin/tinyproxy", "-d", "-c", conf.string()}};
}

}  // namespace

// FPorta is declared before FProcesso, so it is set before Iniciar reads it. Swapping the two
// declarations would pass an unset port.
TProxyLocal::TProxyLocal(const std::filesystem::path& pasta, int PortaDestino, const std::string& Usuario,
                         const std::string& Senha)
    : FPorta(PortaLivreAbaixoDasEfemeras()), FProcesso(Iniciar(pasta, FPorta, PortaDestino, Usuario, Senha)) {
  // tinyproxy says nothing when it listens: its port is asked until it answers, or the program ends.
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!AceitaConexao(FPorta)) {
    // Each failed probe waits 20 ms on the process. A wait that returns a result means tinyproxy
    // ended, so the error is raised at once rather than after 30 s.
    if (FProcesso.Esperar(std::chrono::milliseconds(20)))
      throw std::runtime_error("tinyproxy terminou sem escutar na porta " + std::to_string(FPorta));
    if (std::chrono::steady_clock::now() > prazo)
      throw std::runtime_error("tinyproxy não escutou na porta " + std::to_string(FPorta));
  }
}

}  // namespace quorel::teste
