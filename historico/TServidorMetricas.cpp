#include "historico/TServidorMetricas.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace quorel::historico {

namespace {

std::string ErroSistema(const std::string& oQue) {
  return "Métricas: " + oQue + ": " + std::strerror(errno);
}

std::string Resposta(const char* status, const std::string& corpo, const char* extra = "") {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " +
         (std::strncmp(status, "200", 3) == 0 ? "text/plain; version=0.0.4; charset=utf-8"
                                              : "text/plain; charset=utf-8") +
         "\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\nConnection: close\r\n" + extra +
         "\r\n" + corpo;
}

// Sends everything or gives up at the deadline.
void Enviar(int fd, const std::string& bytes, std::chrono::steady_clock::time_point limite) {
  std::size_t enviado = 0;
  while (enviado < bytes.size()) {
    const auto resta =
        std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now())
            .count();
    if (resta <= 0) return;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(resta)) <= 0) return;
    const ssize_t n = ::send(fd, bytes.data() + enviado, bytes.size() - enviado, MSG_NOSIGNAL);
    if (n <= 0) return;
    enviado += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string RespostaMetricas(std::string_view Pedido, const TServidorMetricas::TTexto& Texto) {
  const std::size_t fimLinha = Pedido.find("\r\n");
  if (fimLinha == std::string_view::npos) return Resposta("400 Bad Request", "Pedido malformado\n");
  const std::string_view linha = Pedido.substr(0, fimLinha);
  const std::size_t e1 = linha.find(' ');
  const std::size_t e2 = e1 == std::string_view::npos ? e1 : linha.find(' ', e1 + 1);
  if (e2 == std::string_view::npos || linha.substr(e2 + 1).rfind("HTTP/1.", 0) != 0)
    return Resposta("400 Bad Request", "Pedido malformado\n");
  const std::string_view metodo = linha.substr(0, e1);
  std::string_view caminho = linha.substr(e1 + 1, e2 - e1 - 1);
  caminho = caminho.substr(0, caminho.find('?'));
  if (caminho != "/metrics") return Resposta("404 Not Found", "Somente /metrics\n");
  if (metodo != "GET") return Resposta("405 Method Not Allowed", "Somente GET\n", "Allow: GET\r\n");
  return Resposta("200 OK", Texto());
}

TServidorMetricas::TServidorMetricas(const std::string& Endereco, TTexto Texto) : FTexto(std::move(Texto)) {
  const std::size_t dp = Endereco.rfind(':');
  if (dp == std::string::npos) throw EHistorico("Métricas: endereço sem porta: " + Endereco);
  FHost = Endereco.substr(0, dp);
  const std::string porta = Endereco.substr(dp + 1);
  if (FHost.size() >= 2 && FHost.front() == '[' && FHost.back() == ']')
    FHost = FHost.substr(1, FHost.size() - 2);
  if (FHost == "localhost") FHost = "127.0.0.1";
  if (porta.empty() || porta.size() > 5 || porta.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(porta) > 65535)
    throw EHistorico("Métricas: porta inválida: " + porta);

  sockaddr_storage endereco{};
  socklen_t tamanho = 0;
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

  TDescritor escuta(::socket(endereco.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (escuta.Fd() < 0) throw EHistorico(ErroSistema("socket"));
  const int um = 1;
  if (::setsockopt(escuta.Fd(), SOL_SOCKET, SO_REUSEADDR, &um, sizeof um) != 0)
    throw EHistorico(ErroSistema("SO_REUSEADDR"));
  if (::bind(escuta.Fd(), reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0)
    throw EHistorico(ErroSistema("não foi possível usar " + Endereco));
  if (::listen(escuta.Fd(), 16) != 0) throw EHistorico(ErroSistema("listen"));
  if (::getsockname(escuta.Fd(), reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
    throw EHistorico(ErroSistema("getsockname"));
  FPorta = ntohs(endereco.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
  TDescritor parada(::eventfd(0, EFD_CLOEXEC));
  if (parada.Fd() < 0) throw EHistorico(ErroSistema("eventfd"));

  FEscuta = std::move(escuta);
  FParada = std::move(parada);
  FThread = std::thread([this] { Servir(); });
}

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
  const bool v6 = FHost.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + FHost + "]" : FHost) + ":" + std::to_string(FPorta) + "/metrics";
}

void TServidorMetricas::Servir() {
  for (;;) {
    pollfd p[2] = {{FEscuta.Fd(), POLLIN, 0}, {FParada.Fd(), POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) {
      if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
      continue;
    }
    const TDescritor conexao(::accept4(FEscuta.Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (conexao.Fd() >= 0) Atender(conexao.Fd());
  }
}

void TServidorMetricas::Atender(int conexao) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTempoPedidoMetricasMs);
  std::string pedido;
  char bloco[2048];
  while (pedido.find("\r\n\r\n") == std::string::npos) {
    if (pedido.size() >= kMaxPedidoMetricas) {
      Enviar(conexao, Resposta("431 Request Header Fields Too Large", "Pedido grande demais\n"), limite);
      return;
    }
    const auto resta =
        std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now())
            .count();
    if (resta <= 0) return;  // too slow: dropped without an answer
    pollfd p[2] = {{conexao, POLLIN, 0}, {FParada.Fd(), POLLIN, 0}};
    if (::poll(p, 2, static_cast<int>(resta)) <= 0 || p[1].revents) return;
    const ssize_t n = ::recv(conexao, bloco, std::min(sizeof bloco, kMaxPedidoMetricas - pedido.size()), 0);
    if (n <= 0) return;
    pedido.append(bloco, static_cast<std::size_t>(n));
  }
  std::string resposta;
  try {
    resposta = RespostaMetricas(pedido, FTexto);
  } catch (const std::exception&) {
    resposta = Resposta("500 Internal Server Error", "Erro ao gerar as métricas\n");
  }
  Enviar(conexao, resposta, limite);
}

}  // namespace quorel::historico
