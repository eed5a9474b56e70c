// The low-level RSA method API is deprecated in OpenSSL 3 but is the only way, short of writing a
// provider, to give a key of our own private operations.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "assinatura/TChaveRSAExterna.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include <new>

#include "xml/Excecoes.h"

namespace quorel {

namespace {

// Private encryption (the raw RSA signature of an already padded-or-to-pad block), done by the
// real key with the same padding.
int CifrarComChaveReal(int flen, const unsigned char* from, unsigned char* to, RSA* rsa, int padding) {
  auto* real = static_cast<EVP_PKEY*>(RSA_meth_get0_app_data(RSA_get_method(rsa)));
  UniqueEVP_PKEY_CTX ctx(EVP_PKEY_CTX_new(real, nullptr));
  std::size_t n = static_cast<std::size_t>(RSA_size(rsa));
  if (!ctx || flen < 0 || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), padding) != 1 ||
      EVP_PKEY_sign(ctx.get(), to, &n, from, static_cast<std::size_t>(flen)) != 1)
    return -1;
  return static_cast<int>(n);
}

}  // namespace

void TLiberadorRSA::operator()(RSA* p) const noexcept {
  RSA_free(p);
}

void TLiberadorRSA::operator()(RSA_METHOD* p) const noexcept {
  RSA_meth_free(p);
}

bool TChaveRSAExterna::Precisa(EVP_PKEY* chave) {
  if (EVP_PKEY_get_base_id(chave) != EVP_PKEY_RSA) return false;
  BIGNUM* lido = nullptr;
  const bool legivel = EVP_PKEY_get_bn_param(chave, OSSL_PKEY_PARAM_RSA_D, &lido) == 1 && lido != nullptr;
  const UniqueBIGNUM d(lido);
  ERR_clear_error();
  return !legivel;
}

TChaveRSAExterna::TChaveRSAExterna(EVP_PKEY* real) {
  const RSA* publica = EVP_PKEY_get0_RSA(real);
  if (publica == nullptr) throw EZeltDFeException("Chave do certificado não é RSA");
  FMetodo.reset(RSA_meth_dup(RSA_PKCS1_OpenSSL()));
  if (!FMetodo) throw std::bad_alloc();
  RSA_meth_set1_name(FMetodo.get(), "quorel: chave externa");
  RSA_meth_set0_app_data(FMetodo.get(), real);
  RSA_meth_set_priv_enc(FMetodo.get(), CifrarComChaveReal);

  UniqueRSA rsa(RSA_new());
  UniqueBIGNUM n(BN_dup(RSA_get0_n(publica)));
  UniqueBIGNUM e(BN_dup(RSA_get0_e(publica)));
  UniqueBIGNUM d(BN_new());  // placeholder: never used, private operations go to the real key
  if (!rsa || !n || !e || !d || BN_one(d.get()) != 1 ||
      RSA_set0_key(rsa.get(), n.get(), e.get(), d.get()) != 1)
    throw std::bad_alloc();
  // The key owns them now.
  n.release();
  e.release();
  d.release();
  RSA_set_method(rsa.get(), FMetodo.get());
  FChave.reset(EVP_PKEY_new());
  if (!FChave || EVP_PKEY_assign_RSA(FChave.get(), rsa.get()) != 1) throw std::bad_alloc();
  rsa.release();
}

TChaveRSAExterna::~TChaveRSAExterna() = default;

}  // namespace quorel
