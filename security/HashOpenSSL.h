#pragma once
// Digests of every TSSLDgst with OpenSSL EVP, and signatures of those digests.

#include <openssl/evp.h>

#include <string>
#include <string_view>

#include "security/TiposSSL.h"

namespace quorel {

// The raw digest of the bytes; with a key, the signature of that digest made with it (RSA:
// PKCS#1 v1.5, as CryptoAPI signs a hash, but with the bytes in the usual big-endian order).
// dgstSHA is SHA-1. Raises EZeltDFeException when OpenSSL offers no such digest (dgstMD2 never
// exists in OpenSSL 3; dgstMD4 only when the legacy provider is loaded) or the key cannot sign.
std::string CalcularHash(std::string_view dados, TSSLDgst digest, EVP_PKEY* chave = nullptr);

}  // namespace quorel
