/*
 * Opens a loopback TCP socket, binds it to port zero so the kernel picks a free port, and reads
 * that port back; it listens only when asked. The destructor closes the descriptor, and copying is
 * deleted so that no two objects close the same one.
 */
#pragma once
// A TCP port on 127.0.0.1: listening (a connection succeeds) or only bound (a connection is refused).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace quorel::teste {

class TPortaLocal {
 public:
  explicit TPortaLocal(bool escutar) : FFd(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &n);
    FPorta = ntohs(a.sin_port);
    if (escutar) listen(FFd, 8);
  }
  ~TPortaLocal() { close(FFd); }
  TPortaLocal(const TPortaLocal&) = delete;
  TPortaLocal& operator=(const TPortaLocal&) = delete;

  int Porta() const { return FPorta; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(FPorta); }

 private:
  int FFd;
  int FPorta = 0;
};

}  // namespace quorel::teste
