#pragma once
// Move-only owners of OpenSSL handles.

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace quorel {

template <typename T, void (*Liberar)(T*)>
struct TLiberadorOpenSSL {
  void operator()(T* p) const noexcept { Liberar(p); }
};

using UniqueX509 = std::unique_ptr<X509, TLiberadorOpenSSL<X509, X509_free>>;
using UniqueEVP_PKEY = std::unique_ptr<EVP_PKEY, TLiberadorOpenSSL<EVP_PKEY, EVP_PKEY_free>>;
using UniquePKCS12 = std::unique_ptr<PKCS12, TLiberadorOpenSSL<PKCS12, PKCS12_free>>;

}  // namespace quorel
