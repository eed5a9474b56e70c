/*
 * Tests the shared PKCS#12 cache. Opening the same bytes with the same password returns one
 * decoded content object, while other bytes or another password are decoded apart. This is checked
 * directly through AbrirPKCS12Compartilhado, through two TDFeSSL facades whose keys are compared
 * by pointer, and under first use from several threads at once.
 */
#include "security/PKCS12Compartilhado.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "security/TDFeSSL.h"
#include "security/TMaterialTLS.h"
#include "tests/support/PKI.h"

namespace quorel {
namespace {

using teste::PKI;

// The key a facade would hand the TLS client, loaded from a PFX with the back end of the
// verification components.
EVP_PKEY* ChaveDaFachada(TDFeSSL& ssl, const std::string& arquivo, const std::string& senha) {
  ssl.SetSSLLib(TSSLLib::libCapicomSoap);
  ssl.SetArquivoPFX(arquivo);
  ssl.SetSenha(senha);
  // MaterialTLS may return null; the caller's ASSERT_NE then reports it instead of crashing here.
  const TMaterialTLS* m = ssl.SSLClass().MaterialTLS();
  return m ? m->Chave.get() : nullptr;
}

TEST(PKCS12Compartilhado, MesmoArquivoESenhaDecodificadosUmaVez) {
  const std::string dados = LerArquivoBinario(PKI("client-aes.pfx"));
  // The third argument differs between the calls, yet a and b are the same object, so it takes no
  // part in the cache key.
  const auto a = AbrirPKCS12Compartilhado(dados, teste::kSenha, "a");
  const auto b = AbrirPKCS12Compartilhado(dados, teste::kSenha, "b");
  EXPECT_EQ(a.get(), b.get());
  // Other bytes holding the same certificate are another file: decoded apart.
  const auto c = AbrirPKCS12Compartilhado(LerArquivoBinario(PKI("client-3des.pfx")), teste::kSenha, "c");
  EXPECT_NE(a.get(), c.get());
  EXPECT_EQ(X509_cmp(a->Certificado.get(), c->Certificado.get()), 0);
}

TEST(PKCS12Compartilhado, SenhaErradaFalhaATodaVez) {
  const std::string dados = LerArquivoBinario(PKI("client-aes.pfx"));
  const auto certo = AbrirPKCS12Compartilhado(dados, teste::kSenha, "certo");
  // Called twice on purpose: the wrong password must throw on every call, not only on the first
  // decode.
  EXPECT_THROW(AbrirPKCS12Compartilhado(dados, "errada", "errado"), ESenhaCertificadoIncorreta);
  EXPECT_THROW(AbrirPKCS12Compartilhado(dados, "errada", "errado"), ESenhaCertificadoIncorreta);
  // A password that only extends the right one is another key of the cache, not a hit.
  EXPECT_THROW(AbrirPKCS12Compartilhado(dados, std::string(teste::kSenha) + "x", "errado"),
               ESenhaCertificadoIncorreta);
}

TEST(PKCS12Compartilhado, FachadasComOMesmoPFXUsamAMesmaChave) {
  struct Caso {
    const char* nome;
    const char* arquivoB;
    bool mesma;
  };
  const Caso casos[] = {
      {"mesmo arquivo e senha", "client-aes.pfx", true},
      {"outro arquivo do mesmo certificado", "client-legacy.pfx", false},
      {"outro certificado", "client2.pfx", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TDFeSSL a;
    TDFeSSL b;
    EVP_PKEY* ka = ChaveDaFachada(a, PKI("client-aes.pfx"), teste::kSenha);
    EVP_PKEY* kb = ChaveDaFachada(b, PKI(c.arquivoB), teste::kSenha);
    ASSERT_NE(ka, nullptr);
    ASSERT_NE(kb, nullptr);
    // Only the first case shares a key. client-legacy.pfx holds the same certificate in other
    // bytes, so its key is a distinct object.
    EXPECT_EQ(ka == kb, c.mesma);
  }
}

TEST(PKCS12Compartilhado, MuitasThreadsAoMesmoTempoRecebemOMesmoConteudo) {
  const std::string dados = LerArquivoBinario(PKI("client-aes.pfx"));
  constexpr int kThreads = 8;
  std::vector<std::shared_ptr<const TConteudoPKCS12>> obtidos(kThreads);
  {
    // The jthreads join when the vector leaves this block, so every slot of obtidos is written
    // before the checks below read it.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] { obtidos[i] = AbrirPKCS12Compartilhado(dados, teste::kSenha, "t"); });
  }
  // Equal pointers in every slot mean that concurrent first opens all ended on one shared object.
  for (int i = 1; i < kThreads; ++i) EXPECT_EQ(obtidos[i].get(), obtidos[0].get()) << "thread " << i;
}

}  // namespace
}  // namespace quorel
