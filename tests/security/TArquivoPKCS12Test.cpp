/*
 * Tests opening PKCS#12 files. The AES, 3DES and RC2 forms of the client file must all give the
 * same certificate, matching key, one-entry chain and facts. A wrong password and a damaged file
 * throw different exceptions with different messages, and a key that does not belong to the
 * certificate is refused. A missing file is reported with its path and the system's reason.
 * PfxComChaveDeOutro builds the mismatched file in memory.
 */
#include "security/TArquivoPKCS12.h"

#include <gtest/gtest.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <stdexcept>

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
  // The third argument is the name used in error messages, here the full path.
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
  // The date fact must equal the local expiry computed from the PEM, with the zone fixed by SetUp.
  EXPECT_EQ(f.DataVenc, DataVencimentoLocal(*crt));
  EXPECT_FALSE(f.DataVenc.Vazia());
}

INSTANTIATE_TEST_SUITE_P(AES_3DES_RC2, FormasPFX,
                         ::testing::Values("client-aes.pfx", "client-3des.pfx", "client-legacy.pfx"));

TEST(ArquivoPKCS12, SenhaErradaEDistintaDeArquivoDanificado) {
  const std::string bom = LerArquivoBinario(PKI("client-legacy.pfx"));
  for (const char* arquivo : {"client-aes.pfx", "client-3des.pfx", "client-legacy.pfx"}) {
    const std::string dados = LerArquivoBinario(PKI(arquivo));
    // A near-miss password and the empty password must both raise ESenhaCertificadoIncorreta,
    // whose message ends with the name passed in. Any other exception escapes and fails the test.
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
  // XOR with 0x5A on the middle byte keeps the length but damages the content. This file is
  // checked at the end against EZeltDFeException rather than a specific type.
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
      // The message must start with the fixed prefix, the name and CRLF; rfind at position 0 acts
      // as a starts-with test.
      EXPECT_EQ(
          msg.rfind(
              std::string("Arquivo de Certificado Digital inválido ou não suportado: ") + c.nome + "\r\n", 0),
          0u)
          << msg;
      // Text must follow the CRLF, meaning the library's own error message was appended.
      EXPECT_GT(msg.size(), msg.find("\r\n") + 2) << "sem a mensagem da biblioteca";
    }
  }
  // A flipped byte inside the signed content breaks the MAC: the password can no longer be told right.
  EXPECT_THROW(AbrirPKCS12(corrompido, teste::kSenha, "corrompido"), EZeltDFeException);
}

// A PKCS#12 file holding the test client's certificate and another certificate's key, as a careless
// export writes one; with `mesmoId` both carry the same local key id, so the parser pairs them by it.
std::string PfxComChaveDeOutro(bool mesmoId) {
  const UniqueX509 cert = teste::LerCertificadoPEM(PKI("client.crt"));
  const UniqueEVP_PKEY chave = teste::LerChavePEM(PKI("client2.key"));
  STACK_OF(PKCS12_SAFEBAG)* certs = nullptr;
  STACK_OF(PKCS12_SAFEBAG)* chaves = nullptr;
  STACK_OF(PKCS7)* safes = nullptr;
  // The bags are pushed into stacks owned by this function. The stacks are freed below on every
  // path, after the PKCS12 has been built from them.
  PKCS12_SAFEBAG* bolsaCert = PKCS12_add_cert(&certs, cert.get());
  PKCS12_SAFEBAG* bolsaChave =
      PKCS12_add_key(&chaves, chave.get(), 0, PKCS12_DEFAULT_ITER, NID_aes_256_cbc, teste::kSenha);
  unsigned char id[] = {0x51, 0x55, 0x4f, 0x52};
  // Without mesmoId, no local key id is added and ids is simply true; with it, both bags receive
  // the same id.
  const bool ids = !mesmoId || (PKCS12_add_localkeyid(bolsaCert, id, sizeof id) == 1 &&
                                PKCS12_add_localkeyid(bolsaChave, id, sizeof id) == 1);
  const bool ok = bolsaCert && bolsaChave && ids && PKCS12_add_safe(&safes, certs, -1, 0, nullptr) == 1 &&
                  PKCS12_add_safe(&safes, chaves, -1, 0, nullptr) == 1;
  UniquePKCS12 p12(ok ? PKCS12_add_safes(safes, 0) : nullptr);
  sk_PKCS12_SAFEBAG_pop_free(certs, PKCS12_SAFEBAG_free);
  sk_PKCS12_SAFEBAG_pop_free(chaves, PKCS12_SAFEBAG_free);
  sk_PKCS7_pop_free(safes, PKCS7_free);
  // The MAC uses SHA-256 over the same password, so the file passes the password check and fails
  // only when the key is matched to the certificate.
  if (!p12 ||
      PKCS12_set_mac(p12.get(), teste::kSenha, -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha256()) != 1)
    throw std::runtime_error("PKCS#12 de teste não montado");
  unsigned char* der = nullptr;
  // i2d_PKCS12 allocates der when given a null pointer; it is released with OPENSSL_free once
  // copied into the string.
  const int n = i2d_PKCS12(p12.get(), &der);
  if (n <= 0) throw std::runtime_error("PKCS#12 de teste não codificado");
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(n));
  OPENSSL_free(der);
  return bytes;
}

// A file whose key belongs to no certificate in it says so, whether the parser left the certificate
// aside or paired the two by their local key id.
TEST(ArquivoPKCS12, ChaveQueNaoPertenceAoCertificadoDizIsso) {
  // Without a shared id the parser may leave the certificate aside, and with one it pairs the two;
  // both cases must give the same message.
  for (bool mesmoId : {false, true}) {
    SCOPED_TRACE(mesmoId ? "mesmo localKeyID" : "sem localKeyID");
    try {
      AbrirPKCS12(PfxComChaveDeOutro(mesmoId), teste::kSenha, "trocado.pfx");
      ADD_FAILURE() << "abriu";
    } catch (const ECertificadoInvalido& e) {
      EXPECT_STREQ(e.what(),
                   "A chave privada não pertence ao certificado do Arquivo de Certificado Digital: "
                   "trocado.pfx");
    }
  }
}

TEST(ArquivoPKCS12, ArquivoAusenteDizQualEPorque) {
  try {
    LerArquivoBinario("/nao/existe.pfx");
    FAIL();
  } catch (const EZeltDFeException& e) {
    // The message carries the path and then the system's error text in parentheses.
    EXPECT_STREQ(e.what(), "Erro ao abrir o arquivo: /nao/existe.pfx (No such file or directory)");
  }
}

}  // namespace
}  // namespace quorel
