#pragma once
// A PKCS#11 module reached through libp11: its tokens' certificates (read without PIN), login and
// the private key of a certificate as an OpenSSL EVP_PKEY whose operations run on the token.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "security/OpenSSLPtr.h"

struct PKCS11_ctx_st;
struct PKCS11_slot_st;

namespace quorel {

// A certificate found on a token.
struct TCertificadoNoToken {
  UniqueX509 Certificado;
  std::string Token;       // token label
  std::string SerieToken;  // token serial number (tells apart tokens with the same label)
};

class TModuloPKCS11 {
 public:
  // The process's context for the module, loaded on first use and kept for the life of the process:
  // a module is initialised once per process, and a token's login lives in it. Raises
  // EZeltDFeException when the module cannot be loaded.
  static std::shared_ptr<TModuloPKCS11> Obter(const std::string& caminho);

  ~TModuloPKCS11();
  TModuloPKCS11(const TModuloPKCS11&) = delete;
  TModuloPKCS11& operator=(const TModuloPKCS11&) = delete;

  const std::string& Caminho() const { return FCaminho; }

  // Every certificate of every present token; needs no PIN. Each call enumerates the slots afresh, so
  // tokens inserted since the last call are seen.
  std::vector<TCertificadoNoToken> ListarCertificados();

  // Logs the user in on the certificate's token with the PIN, unless already logged in. A refused PIN
  // raises EPINIncorreto ("PIN incorreto"); other refusals carry the token's own message.
  void Login(const TCertificadoNoToken& cert, std::string_view pin);

  // The private key matching the certificate (after login); null when the token shows none.
  UniqueEVP_PKEY ChavePrivada(const TCertificadoNoToken& cert);

  // Other certificates on the same token that form the certificate's chain (issuer first).
  std::vector<UniqueX509> Cadeia(const TCertificadoNoToken& cert);

 private:
  // One enumeration of the slots. Releasing it closes its sessions, and closing a token's last
  // session logs the token out and kills keys handed out from it: an enumeration that logged in or
  // handed out a key lives until exit; others are released when a newer one replaces them.
  struct TGeracao {
    PKCS11_slot_st* Slots = nullptr;
    unsigned int Num = 0;
    bool EmUso = false;
  };

  explicit TModuloPKCS11(std::string caminho);
  // The certificate's token in the newest enumeration that has it.
  PKCS11_slot_st* Slot(const TCertificadoNoToken& cert, TGeracao*& geracao);

  std::mutex FTrava;  // libp11 enumeration and login are not thread-safe; key operations are
  std::string FCaminho;
  PKCS11_ctx_st* FCtx = nullptr;
  std::vector<TGeracao> FGeracoes;  // oldest first
};

}  // namespace quorel
