// The internet probe against real loopback sockets: a listening port counts as online, a closed one
// as offline. Nothing here leaves the machine.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "verificacao/TSondaInternet.h"

namespace quorel {
namespace {

// A TCP socket bound to 127.0.0.1 on a free port; listening or not.
class TSoqueteLocal {
 public:
  explicit TSoqueteLocal(bool escutar) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    if (escutar) {
      EXPECT_EQ(listen(fd_, 4), 0);
    }
  }
  ~TSoqueteLocal() { close(fd_); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(porta_); }

 private:
  int fd_;
  int porta_ = 0;
};

TEST(SondaInternet, PortaQueEscutaEstaOnline) {
  TSoqueteLocal servidor(true);
  EXPECT_TRUE(TSondaInternet(servidor.Host(), 2000).Conectar());
}

TEST(SondaInternet, PortaFechadaEstaOffline) {
  // Bound but not listening: the kernel refuses the connection.
  TSoqueteLocal fechado(false);
  EXPECT_FALSE(TSondaInternet(fechado.Host(), 2000).Conectar());
}

TEST(SondaInternet, HostDaVariavelDeAmbienteEPortaPadrao) {
  ::setenv("QUOREL_PROBE_HOST", "127.0.0.1", 1);
  TSondaInternet sonda;
  ::unsetenv("QUOREL_PROBE_HOST");
  EXPECT_EQ(sonda.URL(), "http://127.0.0.1:80/");
  EXPECT_EQ(TSondaInternet("::1").URL(), "http://[::1]:80/");
  EXPECT_EQ(TSondaInternet("[::1]:8080").URL(), "http://[::1]:8080/");
  EXPECT_EQ(TSondaInternet("localhost:81").URL(), "http://localhost:81/");
}

}  // namespace
}  // namespace quorel
