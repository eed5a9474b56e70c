/*
 * Loopback TCP helpers built on raw sockets. TSocket owns one descriptor until Soltar hands it on.
 * TPortaLocal keeps a kernel-chosen port bound, and optionally listening, for its whole life. Two
 * free functions pick a free port outside the ephemeral range or probe a port with connect.
 */
#include "tests/support/PortaLocal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace quorel::teste {

namespace {

std::runtime_error ErroSocket(const char* chamada) {
  // errno is read here, so this must be built right after the failing call, before anything else
  // can change errno.
  return std::runtime_error(std::string(chamada) + " em 127.0.0.1: " + std::strerror(errno));
}

sockaddr_in Loopback(int porta) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // Converts the port from host to network byte order. A port of 0 asks bind for any free port.
  a.sin_port = htons(static_cast<std::uint16_t>(porta));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A TCP socket closed when it goes.
class TSocket {
 public:
  // SOCK_CLOEXEC keeps the descriptor out of programs the tests spawn, so a child never holds a
  // test's port open.
  TSocket() : FFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (FFd < 0) throw ErroSocket("socket");
  }
  ~TSocket() {
    if (FFd >= 0) close(FFd);
  }
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
  int Fd() const { return FFd; }
  // Gives the descriptor away and leaves -1 behind, so the destructor no longer closes it.
  int Soltar() { return std::exchange(FFd, -1); }

 private:
  int FFd;
};

}  // namespace

TPortaLocal::TPortaLocal(bool escutar) {
  // Until Soltar below, any throw closes the socket, so a failed constructor leaks no descriptor.
  TSocket s;
  sockaddr_in a = Loopback(0);
  if (bind(s.Fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) throw ErroSocket("bind");
  socklen_t n = sizeof a;
  // After binding port 0 the chosen port is unknown, so getsockname reads it back into `a`.
  if (getsockname(s.Fd(), reinterpret_cast<sockaddr*>(&a), &n) != 0) throw ErroSocket("getsockname");
  if (escutar && listen(s.Fd(), 8) != 0) throw ErroSocket("listen");
  FPorta = ntohs(a.sin_port);
  FFd = s.Soltar();
}

void TPortaLocal::Escutar() {
  // Makes a socket that is only bound start listening, with the same backlog of 8 as the
  // constructor.
  if (listen(FFd, 8) != 0) throw ErroSocket("listen");
}

TPortaLocal::~TPortaLocal() {
  close(FFd);
}

std::string TPortaLocal::Host() const {
  return "127.0.0.1:" + std::to_string(FPorta);
}

int PortaLivreAbaixoDasEfemeras() {
  int efemeras = 32768;
  // Reads the first number of the range, its low bound. When the file cannot be read, 32768 stays.
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> efemeras;
  const int base = std::max(1024, efemeras - 8192);
  for (int i = 0; i < efemeras - base; ++i) {
    // With the low bound at 32768, base is 24576 and 8192 ports are tried. A process id of 100000
    // starts at 24576 + 1696 = 26272 and wraps around within the range, so tests running in
    // parallel start at different places.
    const int porta = base + (static_cast<int>(getpid()) + i) % (efemeras - base);
    TSocket s;
    const sockaddr_in a = Loopback(porta);
    // The probe socket closes when the function returns, so the port is free at this moment but
    // not held.
    if (bind(s.Fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return porta;
    // A port that is taken or forbidden moves the search on; any other error throws.
    if (errno != EADDRINUSE && errno != EACCES) throw ErroSocket("bind");
  }
  throw std::runtime_error("nenhuma porta livre abaixo das efêmeras");
}

bool AceitaConexao(int porta) {
  TSocket s;
  const sockaddr_in a = Loopback(porta);
  // A refusal, or any other connect failure, reads as false.
  return connect(s.Fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

}  // namespace quorel::teste
