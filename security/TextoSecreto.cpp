/*
 * Wipes secret bytes with OpenSSL's cleanse and compares byte strings with CRYPTO_memcmp.
 */
#include "security/TextoSecreto.h"

#include <openssl/crypto.h>

namespace quorel {

void ApagarBytes(void* p, std::size_t n) noexcept {
  if (p && n) OPENSSL_cleanse(p, n);
}

void ApagarSegredo(std::string& s) noexcept {
  ApagarBytes(s.data(), s.size());
  s.clear();
}

bool IguaisSemAtalho(std::string_view a, std::string_view b) noexcept {
  // Only lengths can differ quickly; two empty views are equal without the call.
  return a.size() == b.size() && (a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace quorel
