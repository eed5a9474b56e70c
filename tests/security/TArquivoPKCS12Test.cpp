#include "security/TArquivoPKCS12.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "security/FatosCertificado.h"
#include "tests/support/PKI.h"

namespace quorel {
namespace {

using teste::PKI;

class FormasPFX : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { teste::FusoDeSaoPaulo(); }
};

TEST_P(FormasPFX, CadaFormaAbreComOsMesmosFatos) {
  const std::string arquivo = PKI(GetParam());
  const TConteudoPKCS12 c = AbrirPKCS12(LerArquivoBinario(arquivo), teste::kSenha, arquivo);

  ASSERT_TRUE(c.Certificado && c.Chave);
  EXPECT_EQ(X509_check_private_key(c.Certificado.get(), c.Chave.get()), 1);
  ASSERT_EQ(c.Cadeia.size(), 1u);
  EXPECT_EQ(NomeWindows(X509_get_subject_name(c.Cadeia[0].get())), teste::kIssuerTeste);

  const TFatosCertificado f = LerFatosCertificado(*c.Certificado);
  EXPECT_EQ(f.NumeroSerie, teste::kSerieCliente);
  EXPECT_EQ(f.SubjectName, teste::kSubjectCliente);
  EXPECT_EQ(f.IssuerName, teste::kIssuerTeste);
  EXPECT_EQ(f.CNPJ, "12345678000195");
  const UniqueX509 crt = teste::LerCertificadoPEM(PKI("client.crt"));
  EXPECT_EQ(f.DataVenc, DataVencimentoLocal(*crt));
  EXPECT_FALSE(f.DataVenc.Vazia());
}

INSTANTIATE_TEST_SUITE_P(AES_3DES_RC2, FormasPFX,
                         ::testing::Values("client-aes.pfx", "client-3des.pfx", "client-legacy.pfx"));

TEST(ArquivoPKCS12, SenhaErradaEDistintaDeArquivoDanificado) {
  const std::string bom = LerArquivoBinario(PKI("client-legacy.pfx"));
  for (const char* arquivo : {"client-aes.pfx", "client-3des.pfx", "client-legacy.pfx"}) {
    const std::string dados = LerArquivoBinario(PKI(arquivo));
    for (const char* senha : {"senha124", ""}) {
      try {
        AbrirPKCS12(dados, senha, arquivo);
        ADD_FAILURE() << arquivo << " abriu com a senha errada";
      } catch (const ESenhaCertificadoIncorreta& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("Senha incorreta para o Certificado Digital: ") + arquivo);
      }
    }
  }

  struct Caso {
    const char* nome;
    std::string dados;
  };
  std::string corrompido = bom;
  corrompido[corrompido.size() / 2] ^= 0x5A;
  const Caso casos[] = {
      {"lixo", "isto não é um PFX"},
      {"vazio", ""},
      {"cortado", bom.substr(0, bom.size() / 3)},
      {"PEM em vez de PFX", LerArquivoBinario(PKI("client.crt"))},
  };
  for (const auto& c : casos) {
    try {
      AbrirPKCS12(c.dados, teste::kSenha, c.nome);
      ADD_FAILURE() << c.nome << " abriu";
    } catch (const ECertificadoInvalido& e) {
      const std::string msg = e.what();
      EXPECT_EQ(
          msg.rfind(
              std::string("Arquivo de Certificado Digital inválido ou não suportado: ") + c.nome + "\r\n", 0),
          0u)
          << msg;
      EXPECT_GT(msg.size(), msg.find("\r\n") + 2) << "sem a mensagem da biblioteca";
    }
  }
  // A flipped byte inside the signed content breaks the MAC: the password can no longer be told right.
  EXPECT_THROW(AbrirPKCS12(corrompido, teste::kSenha, "corrompido"), EZeltDFeException);
}

TEST(ArquivoPKCS12, ArquivoAusenteDizQualEPorque) {
  try {
    LerArquivoBinario("/nao/existe.pfx");
    FAIL();
  } catch (const EZeltDFeException& e) {
    EXPECT_STREQ(e.what(), "Erro ao abrir o arquivo: /nao/existe.pfx (No such file or directory)");
  }
}

}  // namespace
}  // namespace quorel
