/*
 * Runs the metrics endpoint on one thread that polls the listening socket, a stop eventfd and
 * every open connection. The constructor parses and binds the address, then starts Servir, and the
 * destructor signals the eventfd and joins. Ler reads each connection until a blank line ends the
 * header; RespostaMetricas then builds the whole answer once, and Escrever sends it in as many
 * pieces as the socket takes. Deadlines close slow clients: each loop round drops connections past
 * their Limite before polling again.
 */
#include "historico/TServidorMetricas.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace quorel::historico {

namespace {

// Reads errno when it is called, so it must be built right after the failing system call, before
// anything else can change errno.
std::string ErroSistema(const std::string& oQue) {
  return "Métricas: " + oQue + ": " + std::strerror(errno);
}

// Builds a complete response; only a 200 carries the Prometheus text-format version in its
// Content-Type. extra must be whole header lines ending in CRLF, for example "Allow: GET\r\n".
std::string Resposta(const char* status, const std::string& corpo, const char* extra = "") {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " +
         (std::strncmp(status, "200", 3) == 0 ? "text/plain; version=0.0.4; charset=utf-8"
                                              : "text/plain; charset=utf-8") +
         "\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\nConnection: close\r\n" + extra +
         "\r\n" + corpo;
}

}  // namespace

// Only the request line is examined and the other header lines are ignored. Example: "GET
// /metrics?x=1 HTTP/1.1" gives method GET and path /metrics, because the query is cut off before
// the path is compared.
std::string RespostaMetricas(std::string_view Pedido, const TServidorMetricas::TTexto& Texto) {
  const std::size_t fimLinha = Pedido.find("\r\n");
  if (fimLinha == std::string_view::npos) return Resposta("400 Bad Request", "Pedido malformado\n");
  const std::string_view linha = Pedido.substr(0, fimLinha);
  const std::size_t e1 = linha.find(' ');
  // e2 is npos when there is no first space or no second one, and both cases answer 400.
  const std::size_t e2 = e1 == std::string_view::npos ? e1 : linha.find(' ', e1 + 1);
  // The version must begin with "HTTP/1.", so "GET /metrics HTTP/2" is refused as malformed.
  if (e2 == std::string_view::npos || linha.substr(e2 + 1).rfind("HTTP/1.", 0) != 0)
    return Resposta("400 Bad Request", "Pedido malformado\n");
  const std::string_view metodo = linha.substr(0, e1);
  std::string_view caminho = linha.substr(e1 + 1, e2 - e1 - 1);
  caminho = caminho.substr(0, caminho.find('?'));
  // The path is checked before the method, so a POST to another path gets 404, not 405.
  if (caminho != "/metrics") return Resposta("404 Not Found", "Somente /metrics\n");
  if (metodo != "GET") return Resposta("405 Method Not Allowed", "Somente GET\n", "Allow: GET\r\n");
  // The callback runs here on the server thread; anything it throws reaches Ler, which answers
  // 500.
  return Resposta("200 OK", Texto());
}

using TRelogio = std::chrono::steady_clock;

// One client: its request as it arrives, then the answer as it leaves; closed at its deadline.
struct TServidorMetricas::TConexao {
  TDescritor Socket;
  // Header deadline while the request is arriving, replaced by the answer deadline once Resposta
  // is set; Servir drops the connection when it is reached.
  TRelogio::time_point Limite;
  std::string Pedido;
  std::string Resposta;  // empty while the request is coming in
  // How many bytes of Resposta have gone out so far.
  std::size_t Enviado = 0;
  // Set during a poll round; the connection is removed at the end of that round.
  bool Encerrada = false;
};

TServidorMetricas::TServidorMetricas(const std::string& Endereco, TTexto Texto,
                                     std::chrono::milliseconds PrazoCabecalho)
    : FTexto(std::move(Texto)), FPrazoCabecalho(PrazoCabecalho) {
  // rfind is used so that the colons inside an IPv6 literal stay in the host: "[::1]:9464" splits
  // at its last colon.
  const std::size_t dp = Endereco.rfind(':');
  if (dp == std::string::npos) throw EHistorico("Métricas: endereço sem porta: " + Endereco);
  FHost = Endereco.substr(0, dp);
  const std::string porta = Endereco.substr(dp + 1);
  if (FHost.size() >= 2 && FHost.front() == '[' && FHost.back() == ']')
    FHost = FHost.substr(1, FHost.size() - 2);
  // localhost is the only name accepted, and it maps to IPv4 loopback; any other name fails both
  // inet_pton calls below.
  if (FHost == "localhost") FHost = "127.0.0.1";
  // Allowing at most five digits keeps stoi from overflowing; port 0 passes, and the kernel then
  // chooses a port.
  if (porta.empty() || porta.size() > 5 || porta.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(porta) > 65535)
    throw EHistorico("Métricas: porta inválida: " + porta);

  sockaddr_storage endereco{};
  socklen_t tamanho = 0;
  // Both views alias the same storage; whichever inet_pton call succeeds decides the family and
  // the size passed to bind.
  auto* v4 = reinterpret_cast<sockaddr_in*>(&endereco);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&endereco);
  if (::inet_pton(AF_INET, FHost.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(std::stoi(porta)));
    tamanho = sizeof(sockaddr_in);
  } else if (::inet_pton(AF_INET6, FHost.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(std::stoi(porta)));
    tamanho = sizeof(sockaddr_in6);
  } else {
    throw EHistorico("Métricas: endereço IP inválido: " + FHost + " (use por exemplo 127.0.0.1:9464)");
  }

  // Non-blocking: a client that gives up between poll and accept must not stall the other ones.
  TDescritor escuta(::socket(endereco.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (escuta.Fd() < 0) throw EHistorico(ErroSistema("socket"));
  const int um = 1;
  if (::setsockopt(escuta.Fd(), SOL_SOCKET, SO_REUSEADDR, &um, sizeof um) != 0)
    throw EHistorico(ErroSistema("SO_REUSEADDR"));
  if (::bind(escuta.Fd(), reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0)
    throw EHistorico(ErroSistema("não foi possível usar " + Endereco));
  if (::listen(escuta.Fd(), 16) != 0) throw EHistorico(ErroSistema("listen"));
  // getsockname reports the port actually bound, which is how a request for port 0 learns the one
  // it got.
  if (::getsockname(escuta.Fd(), reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
    throw EHistorico(ErroSistema("getsockname"));
  FPorta = ntohs(endereco.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
  TDescritor parada(::eventfd(0, EFD_CLOEXEC));
  if (parada.Fd() < 0) throw EHistorico(ErroSistema("eventfd"));

  // The members are set only after every step has succeeded, and the thread starts last, once
  // everything it reads is in place.
  FEscuta = std::move(escuta);
  FParada = std::move(parada);
  FThread = std::thread([this] { Servir(); });
}

// Writing 1 makes the eventfd readable, which Servir sees in p[1] and returns.
TServidorMetricas::~TServidorMetricas() {
  const std::uint64_t um = 1;
  if (::write(FParada.Fd(), &um, sizeof um) != sizeof um) {
    // The eventfd cannot fail a write of 1 short of overflow; the join below still ends the thread
    // only if it wakes, so close the listening socket as a second signal.
    ::shutdown(FEscuta.Fd(), SHUT_RDWR);
  }
  if (FThread.joinable()) FThread.join();
}

std::string TServidorMetricas::Url() const {
  // A colon in the host means an IPv6 literal, which a URL must wrap in brackets.
  const bool v6 = FHost.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + FHost + "]" : FHost) + ":" + std::to_string(FPorta) + "/metrics";
}

void TServidorMetricas::Servir() {
  // The connections belong to this thread alone, so they need no lock.
  std::vector<TConexao> conexoes;
  conexoes.reserve(kConexoesMetricas);
  std::vector<pollfd> p;
  for (;;) {
    const auto agora = TRelogio::now();
    // Expiry is checked before the poll set is built, so a connection is never polled past its
    // deadline.
    std::erase_if(conexoes, [&](const TConexao& c) { return agora >= c.Limite; });
    // -1 waits without a timeout when there are no connections; otherwise the nearest deadline
    // bounds the wait.
    int espera = -1;
    p = {{FEscuta.Fd(), POLLIN, 0}, {FParada.Fd(), POLLIN, 0}};
    for (const TConexao& c : conexoes) {
      // A connection waits for input until its answer exists, then for room to write. Its pollfd
      // sits at index i + 2, after the listener and the eventfd, in the same order as conexoes.
      p.push_back({c.Socket.Fd(), static_cast<short>(c.Resposta.empty() ? POLLIN : POLLOUT), 0});
      // Rounded up, so the wake-up never comes before the deadline it is for.
      const auto resta = std::chrono::ceil<std::chrono::milliseconds>(c.Limite - agora).count();
      espera = espera < 0 ? static_cast<int>(resta) : std::min(espera, static_cast<int>(resta));
    }
    // Any poll error other than an interrupt ends the thread.
    if (::poll(p.data(), p.size(), espera) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any event on the eventfd stops the server, even while connections are still open.
    if (p[1].revents) return;
    if (p[0].revents & (POLLERR | POLLNVAL)) return;
    // The indexes still match here because nothing is removed from conexoes until this loop ends,
    // and new connections are accepted last.
    for (std::size_t i = 0; i < conexoes.size(); ++i) {
      TConexao& c = conexoes[i];
      const short r = p[i + 2].revents;
      if (r & (POLLERR | POLLNVAL))
        c.Encerrada = true;
      else if (r)
        c.Encerrada = c.Resposta.empty() ? !Ler(c) : !Escrever(c);
    }
    std::erase_if(conexoes, [](const TConexao& c) { return c.Encerrada; });
    // Accepting after the removals keeps the new connection out of this round's index mapping.
    if (p[0].revents & POLLIN) Aceitar(conexoes);
  }
}

void TServidorMetricas::Aceitar(std::vector<TConexao>& conexoes) {
  // The listener is non-blocking, so when the client has already gone, accept fails and this
  // returns at once.
  TDescritor s(::accept4(FEscuta.Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (s.Fd() < 0) return;
  if (conexoes.size() >= kConexoesMetricas) {
    // Oldest first: the connection still sending its request has had the longest to do it.
    const auto lenta = std::ranges::find_if(conexoes, [](const TConexao& c) { return c.Resposta.empty(); });
    // When no connection is still reading, the front of the vector is dropped, which is the
    // earliest accepted one still open.
    conexoes.erase(lenta != conexoes.end() ? lenta : conexoes.begin());
  }
  // The header deadline starts when the connection is accepted, not when its first byte arrives.
  conexoes.push_back({std::move(s), TRelogio::now() + FPrazoCabecalho, {}, {}, 0, false});
}

bool TServidorMetricas::Ler(TConexao& c) {
  char bloco[2048];
  const ssize_t n =
      ::recv(c.Socket.Fd(), bloco, std::min(sizeof bloco, kMaxPedidoMetricas - c.Pedido.size()), 0);
  // A spurious wake-up keeps the connection open; any other error closes it.
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (n == 0) return false;  // gone before its request was whole: nothing to answer
  c.Pedido.append(bloco, static_cast<std::size_t>(n));
  // The whole request so far is searched each time, so a blank line split across two reads is
  // still found.
  if (c.Pedido.find("\r\n\r\n") != std::string::npos) {
    try {
      c.Resposta = RespostaMetricas(c.Pedido, FTexto);
    } catch (const std::exception&) {
      c.Resposta = Resposta("500 Internal Server Error", "Erro ao gerar as métricas\n");
    }
  } else if (c.Pedido.size() >= kMaxPedidoMetricas) {
    c.Resposta = Resposta("431 Request Header Fields Too Large", "Pedido grande demais\n");
  } else {
    return true;
  }
  // Once an answer is ready, the deadline becomes the answer deadline, counted from now.
  c.Limite = TRelogio::now() + kPrazoRespostaMetricas;
  return true;
}

bool TServidorMetricas::Escrever(TConexao& c) {
  const ssize_t n =
      ::send(c.Socket.Fd(), c.Resposta.data() + c.Enviado, c.Resposta.size() - c.Enviado, MSG_NOSIGNAL);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  c.Enviado += static_cast<std::size_t>(n);
  // Returns true while bytes remain; once everything is sent the connection is dropped, so every
  // answer ends its connection.
  return c.Enviado < c.Resposta.size();
}

}  // namespace quorel::historico
