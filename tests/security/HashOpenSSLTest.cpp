// Digests of every TSSLDgst against published test vectors, and digests signed with A1 and A3 keys.
#include "security/HashOpenSSL.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <string>

#include "tests/support/MaterialAssinatura.h"
#include "tests/support/PKI.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

// Lowercase hex of each byte, high nibble first, so digests can be compared with the published
// vectors; for example, byte 0x9A gives "9a".
std::string Hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s += kHex[c >> 4];
    s += kHex[c & 0x0F];
  }
  return s;
}

// Every digest hashes "abc". dgstSHA and dgstSHA1 expect the same value, so both are computed as
// SHA-1.
TEST(HashOpenSSL, VetoresDeTesteDeCadaDigest) {
  struct Caso {
    TSSLDgst digest;
    const char* esperado;
  } casos[] = {
      {TSSLDgst::dgstMD5, "900150983cd24fb0d6963f7d28e17f72"},
      {TSSLDgst::dgstRMD160, "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
      {TSSLDgst::dgstSHA, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {TSSLDgst::dgstSHA1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {TSSLDgst::dgstSHA256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {TSSLDgst::dgstSHA512,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Hex(CalcularHash("abc", c.digest)), c.esperado) << c.esperado;
}

// MD2 does not exist in OpenSSL 3; MD4 lives in the legacy provider. Either the right digest or a
// clear refusal, never a wrong value.
TEST(HashOpenSSL, DigestsAntigosCalculamCertoOuRecusamComClareza) {
  // The inner catch checks the exact message and then rethrows, so EXPECT_THROW still sees the
  // exception type. Without the rethrow, the test would fail for lacking a throw.
  EXPECT_THROW(
      {
        try {
          CalcularHash("abc", TSSLDgst::dgstMD2);
        } catch (const EZeltDFeException& e) {
          EXPECT_STREQ(e.what(), "Algoritmo de hash dgstMD2 não suportado");
          throw;
        }
      },
      EZeltDFeException);
  // MD4 passes either way: it gives the known digest when the legacy provider is available, or the
  // exact refusal message otherwise. An exception of any other type escapes this catch and fails
  // the test.
  try {
    EXPECT_EQ(Hex(CalcularHash("abc", TSSLDgst::dgstMD4)), "a448017aaf21d8525fc10ae87aa6729d");
  } catch (const EZeltDFeException& e) {
    EXPECT_STREQ(e.what(), "Algoritmo de hash dgstMD4 não suportado");
  }
}

// Verifies with the certificate's public key only, so a signature passes just when it was made
// over exactly these bytes with this digest. X509_get0_pubkey returns a borrowed pointer, which is
// why it is not freed here.
bool ConfereAssinatura(const std::string& assinatura, const std::string& dados, X509* cert,
                       const EVP_MD* md) {
  EVP_PKEY* publica = X509_get0_pubkey(cert);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  return EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, publica) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()),
                          assinatura.size(), reinterpret_cast<const unsigned char*>(dados.data()),
                          dados.size()) == 1;
}

TEST(HashOpenSSL, AssinarDigestComChaveA1EA3) {
  const UniqueX509 cert = teste::LerCertificadoPEM(teste::PKI("client.crt"));
  const UniqueEVP_PKEY chave = teste::LerChavePEM(teste::PKI("client.key"));
  const std::string dados = "conteúdo a assinar";

  // Given a key, CalcularHash returns a signature over the data rather than a bare digest, and it
  // is checked below with the matching public key.
  const std::string a1 = CalcularHash(dados, TSSLDgst::dgstSHA256, chave.get());
  EXPECT_EQ(a1.size(), 256u);
  EXPECT_TRUE(ConfereAssinatura(a1, dados, cert.get(), EVP_sha256()));
  // Appending a single byte must make verification fail, which shows the signature covers the data
  // itself.
  EXPECT_FALSE(ConfereAssinatura(a1, dados + ".", cert.get(), EVP_sha256()));
  EXPECT_TRUE(
      ConfereAssinatura(CalcularHash(dados, TSSLDgst::dgstSHA1, chave.get()), dados, cert.get(), EVP_sha1()));

  // The token's key stays on SoftHSM2, so this signature is made through the token and not from a
  // key held in memory.
  teste::TTokenTeste token;
  const std::string a3 = CalcularHash(dados, TSSLDgst::dgstSHA1, token.Chave());
  EXPECT_TRUE(ConfereAssinatura(a3, dados, token.Certificado(), EVP_sha1()));
}

}  // namespace
}  // namespace quorel
