#pragma once
// An RSA key whose private operations are forwarded to another key. xmlsec counts a key as private
// only when it can read the private exponent, which a token (A3) key never gives out; this view
// carries a placeholder exponent and sends every private operation to the real key.

#include <openssl/evp.h>

#include <memory>

#include "security/OpenSSLPtr.h"

struct rsa_meth_st;

namespace quorel {

class TChaveRSAExterna {
 public:
  // `real` is not owned and must outlive this object and every user of Chave().
  explicit TChaveRSAExterna(EVP_PKEY* real);
  ~TChaveRSAExterna();
  TChaveRSAExterna(const TChaveRSAExterna&) = delete;
  TChaveRSAExterna& operator=(const TChaveRSAExterna&) = delete;

  EVP_PKEY* Chave() const { return FChave.get(); }

  // True when the key is RSA and its private exponent cannot be read (a token key).
  static bool Precisa(EVP_PKEY* chave);

 private:
  UniqueRSA_METHOD FMetodo;
  UniqueEVP_PKEY FChave;
};

}  // namespace quorel
