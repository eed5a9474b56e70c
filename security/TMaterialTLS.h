#pragma once
// What the HTTPS transport needs of the loaded certificate: the certificate, its chain and its
// private key. The key never leaves memory; for a token key, FDono keeps the PKCS#11 session alive.

#include <memory>
#include <vector>

#include "security/OpenSSLPtr.h"

namespace quorel {

struct TMaterialTLS {
  UniqueX509 Certificado;
  std::vector<UniqueX509> Cadeia;  // intermediates, most specific first
  UniqueEVP_PKEY Chave;
  std::shared_ptr<void> FDono;  // owner of the key's context (token session), if any
};

}  // namespace quorel
