// The A3 path against the test PKI's SoftHSM2 token. One process per case (ctest): a token login and
// the PIN list live for the whole process, so the story of one login is told in order in one case.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <optional>

#include "security/TArmazemCertificados.h"
#include "security/TCertificadosComPIN.h"
#include "security/TDFeCapicom.h"
#include "security/TDFeSSL.h"
#include "tests/support/Erro.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel {
namespace {

using teste::Erro;
using teste::PKI;

TOpcoesArmazem OpcoesToken(const teste::TPastaTemporaria& pasta) {
  return {pasta.Arquivo("certificados"), teste::kModuloSoftHSM, true};
}

// A facade with the configured back end over the token (and an empty folder).
struct TFachada {
  explicit TFachada(const teste::TPastaTemporaria& pasta, const char* senha) {
    SSL.SetSSLLib(TSSLLib::libCapicomSoap);
    dynamic_cast<TDFeCapicom&>(SSL.SSLClass()).SetOpcoesArmazem(OpcoesToken(pasta));
    SSL.SetNumeroSerie(teste::kSerieToken);
    SSL.SetSenha(senha);
  }
  TDFeSSL SSL;
};

// Signs with the key and checks the signature with the certificate's public key.
bool AssinaEConfere(const TMaterialTLS& m) {
  const unsigned char dados[] = "consStatServ";
  unsigned char assinatura[512];
  std::size_t n = sizeof assinatura;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m.Chave.get()) == 1 &&
            EVP_DigestSign(ctx, assinatura, &n, dados, sizeof dados) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return false;
  ctx = EVP_MD_CTX_new();
  ok =
      EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(m.Certificado.get())) == 1 &&
      EVP_DigestVerify(ctx, assinatura, n, dados, sizeof dados) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

class TokenA3 : public ::testing::Test {
 protected:
  void SetUp() override {
    teste::FusoDeSaoPaulo();
    teste::UsarTokenDoPKI();
  }
  teste::TPastaTemporaria FPasta;
};

TEST_F(TokenA3, ArmazemListaOCertificadoDoTokenSemPIN) {
  TArmazemCertificados armazem(OpcoesToken(FPasta));
  armazem.ImportarPFX(PKI("client-aes.pfx"), teste::kSenha);
  const auto itens = armazem.Listar();
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[0].Tipo, TSSLTipoCertificado::tpcA1);  // the folder comes first
  const TItemArmazem& t = itens[1];
  EXPECT_EQ(t.NumeroSerie, teste::kSerieToken);
  EXPECT_EQ(t.RazaoSocial, "EMPRESA TOKEN LTDA");
  EXPECT_EQ(t.CNPJ, "11222333000181");
  EXPECT_EQ(t.Certificadora, "AC TESTE");
  EXPECT_EQ(t.Tipo, TSSLTipoCertificado::tpcA3);
  EXPECT_EQ(t.Origem, "pkcs11:token=ECNPJ-A3");
  EXPECT_EQ(CertificadosComPIN().Texto(), "");
}

TEST_F(TokenA3, PINErradoUmaVezDepoisLoginAssinaturaENuncaDuasVezes) {
  const std::string erroChave =
      std::string("Erro ao ler Chave do certificado: ") + teste::kSerieToken + "\r\n";

  // Without a password nothing reaches the token; the certificate is A3 and its facts read.
  {
    TFachada semSenha(FPasta, "");
    EXPECT_EQ(semSenha.SSL.CertTipo(), TSSLTipoCertificado::tpcA1);  // nothing held yet
    EXPECT_EQ(semSenha.SSL.CertRazaoSocial(), "EMPRESA TOKEN LTDA");
    EXPECT_EQ(semSenha.SSL.CertTipo(), TSSLTipoCertificado::tpcA3);
    EXPECT_TRUE(semSenha.SSL.CertificadoLido());
    EXPECT_EQ(CertificadosComPIN().Texto(), "");
    EXPECT_EQ(Erro([&] { semSenha.SSL.SSLClass().MaterialTLS(); }).rfind(erroChave, 0), 0u);
  }

  // A wrong PIN is reported; the certificate stays held (read, not loaded) and is not tried again.
  TFachada errada(FPasta, "9999");
  EXPECT_EQ(Erro([&] { errada.SSL.CarregarCertificado(); }), erroChave + "PIN incorreto");
  EXPECT_FALSE(errada.SSL.CertificadoLido());
  EXPECT_EQ(errada.SSL.CertCNPJ(), "11222333000181");
  EXPECT_EQ(CertificadosComPIN().Texto(), "");

  // Another component with the same wrong password does not reach the token either.
  TFachada outra(FPasta, "9999");
  EXPECT_EQ(Erro([&] { outra.SSL.CertDataVenc(); }),
            erroChave + "PIN incorreto (já recusado pelo token; não foi enviado de novo)");

  // The right PIN logs in once; the key signs on the token.
  TFachada certa(FPasta, teste::kPIN);
  EXPECT_EQ(certa.SSL.CertNumeroSerie(), teste::kSerieToken);
  EXPECT_TRUE(certa.SSL.CertificadoLido());
  EXPECT_EQ(CertificadosComPIN().Texto(), std::string(teste::kSerieToken) + ",");
  const TMaterialTLS* m = certa.SSL.SSLClass().MaterialTLS();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->FDono);            // keeps the module session alive
  ASSERT_EQ(m->Cadeia.size(), 0u);  // the token holds only the certificate itself
  EXPECT_TRUE(AssinaEConfere(*m));

  // Loading again, even after an unload and with another password, hands no PIN a second time.
  certa.SSL.DescarregarCertificado();
  certa.SSL.SetSenha("0000");
  EXPECT_EQ(certa.SSL.CertCNPJ(), "11222333000181");
  EXPECT_TRUE(certa.SSL.CertificadoLido());
  EXPECT_EQ(CertificadosComPIN().Texto(), std::string(teste::kSerieToken) + ",");
  const TMaterialTLS* denovo = certa.SSL.SSLClass().MaterialTLS();
  ASSERT_NE(denovo, nullptr);
  EXPECT_TRUE(AssinaEConfere(*denovo));
}

// A front end asks the PIN only when the key is needed and the token has not received one: a
// cancelled prompt fails with a clear message and reaches nothing; a refused PIN is never handed
// to the token again; once logged in, no component asks again.
TEST_F(TokenA3, PINPedidoPeloAvisoSoQuandoAChaveEUsada) {
  const std::string erroChave =
      std::string("Erro ao ler Chave do certificado: ") + teste::kSerieToken + "\r\n";
  int pedidos = 0;
  std::optional<std::string> resposta;
  auto comAviso = [&](TFachada& f) {
    dynamic_cast<TDFeCapicom&>(f.SSL.SSLClass()).OnPedirSenha =
        [&](const TItemArmazem& item) -> std::optional<TTextoSecreto> {
      ++pedidos;
      EXPECT_EQ(item.Tipo, TSSLTipoCertificado::tpcA3);
      EXPECT_EQ(item.NumeroSerie, teste::kSerieToken);
      if (!resposta) return std::nullopt;
      return TTextoSecreto(*resposta);
    };
  };

  TFachada cancelada(FPasta, "");
  comAviso(cancelada);
  EXPECT_EQ(cancelada.SSL.CertRazaoSocial(), "EMPRESA TOKEN LTDA");  // facts ask nothing
  EXPECT_EQ(pedidos, 0);
  EXPECT_EQ(Erro([&] { cancelada.SSL.SSLClass().MaterialTLS(); }),
            "Senha do Certificado Digital não informada: operação cancelada pelo usuário.");
  EXPECT_EQ(pedidos, 1);

  resposta = "9999";
  TFachada errada(FPasta, "");
  comAviso(errada);
  EXPECT_EQ(Erro([&] { errada.SSL.SSLClass().MaterialTLS(); }), erroChave + "PIN incorreto");
  EXPECT_EQ(Erro([&] { errada.SSL.SSLClass().MaterialTLS(); }),
            erroChave + "PIN incorreto (já recusado pelo token; não foi enviado de novo)");
  EXPECT_EQ(pedidos, 3);
  EXPECT_EQ(CertificadosComPIN().Texto(), "");

  resposta = teste::kPIN;
  TFachada certa(FPasta, "");
  comAviso(certa);
  const TMaterialTLS* m = certa.SSL.SSLClass().MaterialTLS();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(AssinaEConfere(*m));
  EXPECT_EQ(pedidos, 4);
  EXPECT_EQ(CertificadosComPIN().Texto(), std::string(teste::kSerieToken) + ",");

  TFachada outra(FPasta, "");
  comAviso(outra);
  ASSERT_NE(outra.SSL.SSLClass().MaterialTLS(), nullptr);
  EXPECT_EQ(pedidos, 4);
}

}  // namespace
}  // namespace quorel
