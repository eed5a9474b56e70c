// The low-level RSA method API is deprecated in OpenSSL 3 but is the only way, short of writing a
// provider, to give a key of our own private operations.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "security/TChaveRSAExterna.h"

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
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(real, nullptr),
                                                                  &EVP_PKEY_CTX_free);
  std::size_t n = static_cast<std::size_t>(RSA_size(rsa));
  if (!ctx || flen < 0 || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), padding) != 1 ||
      EVP_PKEY_sign(ctx.get(), to, &n, from, static_cast<std::size_t>(flen)) != 1)
    return -1;
  return static_cast<int>(n);
}

}  // namespace

void TChaveRSAExterna::TLiberadorMetodo::operator()(rsa_meth_st* m) const noexcept {
  RSA_meth_free(m);
}

bool TChaveRSAExterna::Precisa(EVP_PKEY* chave) {
  if (EVP_PKEY_get_base_id(chave) != EVP_PKEY_RSA) return false;
  BIGNUM* d = nullptr;
  const bool legivel = EVP_PKEY_get_bn_param(chave, OSSL_PKEY_PARAM_RSA_D, &d) == 1 && d != nullptr;
  BN_clear_free(d);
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

  std::unique_ptr<RSA, decltype(&RSA_free)> rsa(RSA_new(), &RSA_free);
  BIGNUM* n = BN_dup(RSA_get0_n(publica));
  BIGNUM* e = BN_dup(RSA_get0_e(publica));
  BIGNUM* d = BN_new();  // placeholder: never used, private operations go to the real key
  if (!rsa || n == nullptr || e == nullptr || d == nullptr || BN_one(d) != 1 ||
      RSA_set0_key(rsa.get(), n, e, d) != 1) {
    BN_free(n);
    BN_free(e);
    BN_free(d);
    throw std::bad_alloc();
  }
  RSA_set_method(rsa.get(), FMetodo.get());
  FChave.reset(EVP_PKEY_new());
  if (!FChave || EVP_PKEY_assign_RSA(FChave.get(), rsa.get()) != 1) throw std::bad_alloc();
  rsa.release();
}

TChaveRSAExterna::~TChaveRSAExterna() = default;

}  // namespace quorel
