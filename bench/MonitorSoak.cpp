/*
 * Runs the monitoring pieces of a watch beside the panorama soak's rounds and counts how each
 * behaves. The constructor starts a loopback metrics server that serves `FMetricas`, an --ao-mudar
 * queue whose command is `test -n "$QUOREL_UF"`, and `kClientesLentos` threads that each run
 * `Gotejar` against the server. Each `Rodada` feeds the round's rows to the metrics, queues one
 * command per change found by `FAlertas`, then scrapes the server once. `Concluir` must come
 * before `Relatar`, because commands finish asynchronously and their counters are complete only
 * after the queue has drained.
 */
#include "bench/MonitorSoak.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>

#include "cli/ComandoAoMudar.h"
#include "historico/RegistrosDeVerificacao.h"
#include "xml/Descritor.h"

namespace quorel::bench {

namespace {

// Opens a TCP connection to the loopback port; on any failure it yields a descriptor whose `Fd()`
// is negative, which every caller tests.
TDescritor Conectar(int porta) {
  TDescritor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Fd() < 0) return fd;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(porta));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.Fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return TDescritor();
  return fd;
}

// A whole GET /metrics within 5 s; true when the answer was 200 with the metrics.
bool Raspar(int porta) {
  const TDescritor fd = Conectar(porta);
  // `Connection: close` makes the server end the stream after the reply, so `recv` returns 0 and
  // the loop ends early instead of running out the 5 s.
  const std::string pedido = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  if (fd.Fd() < 0 || ::send(fd.Fd(), pedido.data(), pedido.size(), MSG_NOSIGNAL) != ssize_t(pedido.size()))
    return false;
  std::string resposta;
  const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < fim) {
    pollfd p{fd.Fd(), POLLIN, 0};
    // The 200 ms poll timeout keeps the deadline checked even when nothing arrives; timeouts and
    // poll errors just loop again.
    if (::poll(&p, 1, 200) <= 0) continue;
    char b[4096];
    const ssize_t n = ::recv(fd.Fd(), b, sizeof b, 0);
    if (n <= 0) break;
    resposta.append(b, static_cast<std::size_t>(n));
  }
  // Both conditions must hold: a 200 status line alone, without the `quorel_servico_em_operacao{`
  // series in the body, counts as a failed scrape.
  return resposta.starts_with("HTTP/1.1 200") &&
         resposta.find("quorel_servico_em_operacao{") != std::string::npos;
}

}  // namespace

// Port 0 lets the kernel choose a free port, which `FServidor.Porta()` reports later. The lambdas
// can use `FMetricas` and the atomic counters because those members are declared, and so
// constructed, before `FServidor` and `FFila`.
TMonitorSoak::TMonitorSoak()
    : FServidor("127.0.0.1:0", [this] { return FMetricas.Texto(); }),
      FFila(std::make_unique<cli::TFilaAoMudar>(
          "test -n \"$QUOREL_UF\"",
          [this](const std::string&, const cli::TResultadoAoMudar& r) {
            // Runs on the queue's side rather than in `Rodada`, which is why these two counters
            // are atomic. The command fails when `QUOREL_UF` is empty or unset in its environment.
            ++FTerminados;
            if (r.Codigo != 0) ++FFalhasComando;
          },
          cli::TFilaAoMudar::TOpcoes{})) {
  // The slow clients start last, once the server and queue exist.
  for (unsigned i = 0; i < kClientesLentos; ++i) FLentos.emplace_back([this] { Gotejar(); });
}

TMonitorSoak::~TMonitorSoak() {
  // Ensures the threads are joined before members are destroyed. After an explicit `Concluir` the
  // threads are no longer joinable, so they are skipped.
  Concluir();
}

// Connects and sends a request one byte every 100 ms, over and over, until told to stop.
void TMonitorSoak::Gotejar() {
  // This request is 42 bytes, so at one byte per 100 ms a single connection keeps the server
  // waiting about 4.2 s before the next one opens.
  const std::string pedido = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  while (!FParar) {
    const TDescritor fd = Conectar(FServidor.Porta());
    if (fd.Fd() < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    ++FConexoesLentas;
    for (char c : pedido) {
      // `FParar` is checked before every byte, so a join in `Concluir` waits at most about one
      // sleep. A failed send, such as the server dropping the connection, starts a new connection.
      if (FParar || ::send(fd.Fd(), &c, 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

void TMonitorSoak::Rodada(const TResultadoPanorama& r) {
  // Rows are stamped with the current time as production rows from a panorama.
  const auto registros = historico::RegistrosDoPanorama(
      r, TdoxTipoAmbiente::taProducao, historico::AgoraUtcMs(), historico::TOrigemVerificacao::ovPanorama);
  FMetricas.Registrar(registros);
  for (const historico::TMudanca& m : FAlertas.Comparar(registros)) {
    ++FMudancas;
    if (!FFila->Enfileirar(cli::AmbienteDaMudanca(m), m.UF)) ++FRecusadas;
  }
  ++FRaspagens;
  // The scrape is synchronous, so a server starved by the slow clients can stretch the round by up
  // to 5 s.
  if (!Raspar(FServidor.Porta())) ++FRaspagensFalhas;
}

void TMonitorSoak::Concluir() {
  // The queue drains first while the slow clients keep pressing the server. Setting `FParar` is
  // what lets `Gotejar` return, without it the joins below would never finish.
  if (FFila) FFila->Concluir();
  FParar = true;
  for (std::thread& t : FLentos)
    if (t.joinable()) t.join();
}

bool TMonitorSoak::Relatar(std::ostream& s) const {
  s << "monitor: " << FRaspagens << " raspagens, " << FRaspagensFalhas << " sem resposta; " << FConexoesLentas
    << " conexões lentas; " << FMudancas << " mudanças, " << FTerminados
    << " comandos --ao-mudar concluídos, " << FRecusadas << " recusados (fila cheia), " << FFalhasComando
    << " com erro\n";
  // Every change must end either as a finished command or as a refusal. For example, 27 changes
  // with 25 finished and 2 refused passes.
  return FRaspagensFalhas == 0 && FFalhasComando == 0 && FTerminados + FRecusadas == FMudancas;
}

}  // namespace quorel::bench
