#pragma once
// Move-only owners of OpenSSL handles and OpenSSL-allocated buffers: one deleter style, noexcept,
// so nothing is ever freed by hand.

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "security/DonoC.h"

namespace quorel {

using UniqueX509 = UniqueC<X509, X509_free>;
using UniqueEVP_PKEY = UniqueC<EVP_PKEY, EVP_PKEY_free>;
using UniqueEVP_PKEY_CTX = UniqueC<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using UniqueEVP_MD = UniqueC<EVP_MD, EVP_MD_free>;
using UniqueEVP_MD_CTX = UniqueC<EVP_MD_CTX, EVP_MD_CTX_free>;
using UniquePKCS12 = UniqueC<PKCS12, PKCS12_free>;
using UniqueBIO = UniqueC<BIO, BIO_free_all>;
// Cleared before it is freed: a BIGNUM may be a private exponent.
using UniqueBIGNUM = UniqueC<BIGNUM, BN_clear_free>;
using UniqueGENERAL_NAMES = UniqueC<GENERAL_NAMES, GENERAL_NAMES_free>;
using UniqueX509_STORE = UniqueC<X509_STORE, X509_STORE_free>;
using UniqueX509_STORE_CTX = UniqueC<X509_STORE_CTX, X509_STORE_CTX_free>;

// The legacy RSA types: their functions are deprecated, so the deleters live in a source file.
struct TLiberadorRSA {
  void operator()(RSA* p) const noexcept;
  void operator()(RSA_METHOD* p) const noexcept;
};
using UniqueRSA = std::unique_ptr<RSA, TLiberadorRSA>;
using UniqueRSA_METHOD = std::unique_ptr<RSA_METHOD, TLiberadorRSA>;

// A stack of certificates, with the certificates still on it.
struct TLiberadorPilhaX509 {
  void operator()(STACK_OF(X509) * p) const noexcept { sk_X509_pop_free(p, X509_free); }
};
using UniquePilhaX509 = std::unique_ptr<STACK_OF(X509), TLiberadorPilhaX509>;

// A stack that lends its certificates: they stay owned elsewhere.
struct TLiberadorPilhaX509Emprestada {
  void operator()(STACK_OF(X509) * p) const noexcept { sk_X509_free(p); }
};
using UniquePilhaX509Emprestada = std::unique_ptr<STACK_OF(X509), TLiberadorPilhaX509Emprestada>;

// A stack of names (a client CA list), with the names still on it.
struct TLiberadorPilhaX509_NAME {
  void operator()(STACK_OF(X509_NAME) * p) const noexcept { sk_X509_NAME_pop_free(p, X509_NAME_free); }
};
using UniquePilhaX509_NAME = std::unique_ptr<STACK_OF(X509_NAME), TLiberadorPilhaX509_NAME>;

// A buffer OpenSSL allocated for the caller (i2d_*, ASN1_STRING_to_UTF8, ...).
struct TLiberadorBufferOpenSSL {
  void operator()(void* p) const noexcept { OPENSSL_free(p); }
};
template <typename T>
using UniqueBufferOpenSSL = std::unique_ptr<T, TLiberadorBufferOpenSSL>;

}  // namespace quorel
