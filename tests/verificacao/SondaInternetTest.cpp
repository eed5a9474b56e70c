// The internet probe against real loopback sockets: a listening port counts as online, a closed one
// as offline. Nothing here leaves the machine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/PortaLocal.h"
#include "verificacao/TSondaInternet.h"

namespace quorel {
namespace {

using teste::TPortaLocal;

TEST(SondaInternet, PortaQueEscutaEstaOnline) {
  TPortaLocal servidor(true);
  EXPECT_TRUE(TSondaInternet(servidor.Host(), 2000).Conectar());
}

TEST(SondaInternet, PortaFechadaEstaOffline) {
  // Bound but not listening: the kernel refuses the connection.
  TPortaLocal fechado(false);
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
