/*
 * Checks the internet-settings INI store: its default path, a write, save and reload round trip,
 * saving without writing through a link at the temporary name, and the TLS floor, proxy and
 * offline flag taken from the Internet Settings section. Each test uses a fresh temporary folder.
 * The derived getters read values set in memory with EscreverTexto or EscreverInteiro, with no Ler
 * or Gravar needed.
 */
#include "security/TConfiguracoesInternet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/Arquivos.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel {
namespace {

using S = TConfiguracoesInternet;

class ConfiguracoesInternetTest : public ::testing::Test {
 protected:
  teste::TPastaTemporaria FTemporaria;
  // Members initialise in declaration order, so FTemporaria must stay above this line for Caminho
  // to be called on a constructed object.
  const std::filesystem::path FPasta = FTemporaria.Caminho();
};

TEST_F(ConfiguracoesInternetTest, LivesInTheXdgConfigFolderAndSurvivesARoundTrip) {
  setenv("XDG_CONFIG_HOME", FPasta.c_str(), 1);
  EXPECT_EQ(S::CaminhoPadrao(), FPasta / "quorel" / "internet-settings.ini");
  setenv("XDG_CONFIG_HOME", "relativo", 1);  // not absolute: ignored, as the XDG rules say
  setenv("HOME", FPasta.c_str(), 1);
  EXPECT_EQ(S::CaminhoPadrao(), FPasta / ".config" / "quorel" / "internet-settings.ini");

  S escrita(FPasta / "novo" / "internet-settings.ini");  // the folder does not exist yet
  // Neither the file nor its folder exists; Ler must not fail, and Gravar below has to create the
  // folder.
  escrita.Ler();                                         // a missing file is simply empty
  EXPECT_FALSE(escrita.Offline());
  // What the window's browser-settings action writes.
  escrita.EscreverInteiro(S::SecaoInternetSettings, "CertificateRevocation", 0);
  escrita.EscreverInteiro(S::SecaoSoftwarePublishing, "State", 146944);
  escrita.EscreverInteiro(S::SecaoInternetSettings, "SecureProtocols", 168);
  escrita.EscreverInteiro(S::SecaoInternetSettings, "GlobalUserOffline", 0);
  escrita.Gravar();

  const std::string texto = teste::LerArquivo(escrita.Arquivo());
  // Keys of one section stay together in write order, each line ending in CRLF, even with a key of
  // another section written between them.
  EXPECT_NE(texto.find("[Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\r\n"
                       "CertificateRevocation=0\r\nSecureProtocols=168\r\nGlobalUserOffline=0\r\n"),
            std::string::npos)
      << texto;

  S lida(escrita.Arquivo());
  lida.Ler();
  EXPECT_EQ(lida.LerInteiro(S::SecaoSoftwarePublishing, "state"), 146944u);  // names ignore letter case
  EXPECT_EQ(lida.VersaoTLSMinima(), TVersaoTLS::vtTLS10);
  EXPECT_FALSE(lida.Offline());
}

TEST_F(ConfiguracoesInternetTest, SavingNeverFollowsALinkAtTheOldTemporaryName) {
  const std::filesystem::path vitima = FPasta / "vitima";
  { std::ofstream(vitima) << "intacto"; }
  std::filesystem::create_symlink(vitima, FPasta / "internet-settings.ini.tmp");
  S escrita(FPasta / "internet-settings.ini");
  escrita.EscreverInteiro(S::SecaoInternetSettings, "GlobalUserOffline", 1);
  escrita.Gravar();

  EXPECT_EQ(teste::LerArquivo(vitima.string()), "intacto");
  // symlink_status does not follow links, so this shows the saved path is a real file and not the
  // planted link.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(escrita.Arquivo())));
  S lida(escrita.Arquivo());
  lida.Ler();
  EXPECT_TRUE(lida.Offline());
}

TEST_F(ConfiguracoesInternetTest, TlsFloorFromSecureProtocols) {
  // A null value leaves the key absent; an absent, unparsable or SSL-only value gives TLS 1.2, and
  // the hex spelling of 168 gives the same floor as the decimal one.
  const std::pair<const char*, TVersaoTLS> casos[] = {
      {nullptr, TVersaoTLS::vtTLS12}, {"168", TVersaoTLS::vtTLS10},  {"0xA8", TVersaoTLS::vtTLS10},
      {"2560", TVersaoTLS::vtTLS11},  {"2048", TVersaoTLS::vtTLS12}, {"8192", TVersaoTLS::vtTLS13},
      {"40", TVersaoTLS::vtTLS12},  // SSL 2.0 + SSL 3.0 only: nothing usable is enabled
      {"lixo", TVersaoTLS::vtTLS12},
  };
  for (const auto& [valor, esperado] : casos) {
    SCOPED_TRACE(valor ? valor : "(ausente)");
    S c(FPasta / "x.ini");
    if (valor) c.EscreverTexto(S::SecaoInternetSettings, "SecureProtocols", valor);
    EXPECT_EQ(c.VersaoTLSMinima(), esperado);
  }
}

TEST_F(ConfiguracoesInternetTest, SystemProxyOnlyWhenEnabled) {
  S c(FPasta / "x.ini");
  c.EscreverTexto(S::SecaoInternetSettings, "ProxyServer", " 127.0.0.1:3128 ");
  c.EscreverTexto(S::SecaoInternetSettings, "ProxyOverride", "<local>;*.gov.br; 10.0.0.1");
  // ProxyServer alone is not enough: the proxy stays empty until ProxyEnable is 1, and then comes
  // back trimmed.
  EXPECT_EQ(c.Proxy(), "");
  c.EscreverInteiro(S::SecaoInternetSettings, "ProxyEnable", 1);
  EXPECT_EQ(c.Proxy(), "127.0.0.1:3128");
  // The semicolon list becomes a comma list with each entry trimmed and <local> left out.
  EXPECT_EQ(c.ProxyExcecoes(), "*.gov.br,10.0.0.1");
  c.EscreverInteiro(S::SecaoInternetSettings, "GlobalUserOffline", 1);
  EXPECT_TRUE(c.Offline());
}

}  // namespace
}  // namespace quorel
