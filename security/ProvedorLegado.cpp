#include "security/ProvedorLegado.h"

#include <openssl/err.h>
#include <openssl/provider.h>

namespace quorel {

namespace {

// Owns the two provider handles for the life of the process.
class TProvedores {
 public:
  TProvedores()
      : FDefault(OSSL_PROVIDER_load(nullptr, "default")), FLegacy(OSSL_PROVIDER_load(nullptr, "legacy")) {
    // A missing legacy module only leaves old files unreadable; its error must not leak into the
    // message of an unrelated later failure.
    if (!FLegacy) ERR_clear_error();
  }
  ~TProvedores() {
    if (FLegacy) OSSL_PROVIDER_unload(FLegacy);
    if (FDefault) OSSL_PROVIDER_unload(FDefault);
  }
  TProvedores(const TProvedores&) = delete;
  TProvedores& operator=(const TProvedores&) = delete;

  bool Legado() const { return FLegacy != nullptr; }

 private:
  OSSL_PROVIDER* FDefault;
  OSSL_PROVIDER* FLegacy;
};

}  // namespace

bool GarantirProvedorLegado() {
  static const TProvedores provedores;  // first use happens after OpenSSL's own set-up, so it dies before it
  return provedores.Legado();
}

}  // namespace quorel
