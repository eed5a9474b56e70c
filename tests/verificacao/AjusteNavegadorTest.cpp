// The browser-settings action against a real settings file in a temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/PastaTemporaria.h"
#include "verificacao/TAjusteNavegador.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

using T = TConfiguracoesInternet;

std::string Ler(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(AjusteNavegador, GravaOsQuatroValoresEMantemOResto) {
  teste::TPastaTemporaria pasta;
  const auto arquivo = pasta.Caminho() / "quorel" / "internet-settings.ini";
  {
    // An earlier file with a proxy and the old, insecure protocol set.
    T antes(arquivo);
    antes.EscreverInteiro(T::SecaoInternetSettings, "SecureProtocols", 168);
    antes.EscreverInteiro(T::SecaoInternetSettings, "ProxyEnable", 1);
    antes.EscreverTexto(T::SecaoInternetSettings, "ProxyServer", "127.0.0.1:3128");
    antes.Gravar();
  }
  AjustarNavegador(arquivo);
  T c(arquivo);
  c.Ler();
  EXPECT_EQ(c.LerInteiro(T::SecaoInternetSettings, "CertificateRevocation"), 0u);
  EXPECT_EQ(c.LerInteiro(T::SecaoSoftwarePublishing, "State"), 146944u);
  EXPECT_EQ(c.LerInteiro(T::SecaoInternetSettings, "SecureProtocols"), 10240u);
  EXPECT_EQ(c.LerInteiro(T::SecaoInternetSettings, "GlobalUserOffline"), 0u);
  EXPECT_EQ(c.VersaoTLSMinima(), TVersaoTLS::vtTLS12);
  EXPECT_FALSE(c.Offline());
  EXPECT_EQ(c.Proxy(), "127.0.0.1:3128");

  // Twice gives the same file.
  const std::string primeira = Ler(arquivo);
  AjustarNavegador(arquivo);
  EXPECT_EQ(Ler(arquivo), primeira);
}

TEST(AjusteNavegador, CriaAPastaEFalhaComMensagemQuandoNaoPodeGravar) {
  teste::TPastaTemporaria pasta;
  const auto arquivo = pasta.Caminho() / "nova" / "quorel" / "internet-settings.ini";
  AjustarNavegador(arquivo);
  EXPECT_TRUE(std::filesystem::is_regular_file(arquivo));

  // A file where the folder should be: nothing can be written there, whoever runs the test.
  std::ofstream(pasta.Caminho() / "bloqueio") << "x";
  const auto impossivel = pasta.Caminho() / "bloqueio" / "quorel" / "internet-settings.ini";
  try {
    AjustarNavegador(impossivel);
    FAIL() << "gravou onde não devia";
  } catch (const EZeltDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("Não foi possível"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace quorel
