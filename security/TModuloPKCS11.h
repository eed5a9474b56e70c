#pragma once
// A PKCS#11 module reached through libp11: its tokens' certificates (read without PIN), login and
// the private key of a certificate as an OpenSSL EVP_PKEY whose operations run on the token. libp11
// itself is opened with the first module (only its declarations are taken from its header).

#include <libp11.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "security/DonoC.h"
#include "security/OpenSSLPtr.h"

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
  // EZeltDFeException when libp11 or the module cannot be loaded.
  static std::shared_ptr<TModuloPKCS11> Obter(const std::string& caminho);

  ~TModuloPKCS11();
  TModuloPKCS11(const TModuloPKCS11&) = delete;
  TModuloPKCS11& operator=(const TModuloPKCS11&) = delete;

  const std::string& Caminho() const { return FCaminho; }

  // Every certificate of every present token; needs no PIN. Tokens inserted or removed since the last
  // call are seen.
  std::vector<TCertificadoNoToken> ListarCertificados();

  // Logs the user in on the certificate's token with the PIN, unless already logged in. A refused PIN
  // raises EPINIncorreto ("PIN incorreto"); other refusals carry the token's own message.
  void Login(const TCertificadoNoToken& cert, std::string_view pin);

  // The private key matching the certificate (after login); null when the token shows none.
  UniqueEVP_PKEY ChavePrivada(const TCertificadoNoToken& cert);

  // Other certificates on the same token that form the certificate's chain (issuer first).
  std::vector<UniqueX509> Cadeia(const TCertificadoNoToken& cert);

 private:
  struct TLista {
    PKCS11_SLOT* Slots = nullptr;
    unsigned int Num = 0;
  };

  // The owners' deleters, through the loaded libp11.
  static void LiberarContexto(PKCS11_CTX* c);
  static void DescarregarContexto(PKCS11_CTX* c);

  explicit TModuloPKCS11(std::string caminho);
  // The certificate's token in the current slot list (under FTrava).
  PKCS11_SLOT* Slot(const TCertificadoNoToken& cert);
  // Slot ids, labels and serial numbers of the present tokens, read from the module itself; empty
  // when it cannot tell.
  std::string TokensPresentes() const;

  // libp11 enumeration, login and the slot lists are not thread-safe; key operations take a session
  // of their own from libp11's pool and need no lock here.
  std::mutex FTrava;
  std::string FCaminho;
  // The context, and the module loaded into it: the module is unloaded before the context is freed
  // (members die in reverse order), and a context whose load failed is only freed.
  UniqueC<PKCS11_CTX, &TModuloPKCS11::LiberarContexto> FCtx;
  UniqueC<PKCS11_CTX, &TModuloPKCS11::DescarregarContexto> FCarregado;
  const void* FFuncoes = nullptr;  // the module's CK_FUNCTION_LIST, for TokensPresentes
  // The slot list in use, enumerated again only when the present tokens change. A list is never
  // released while the process runs: releasing one closes every session of its slots in the process
  // (C_CloseAllSessions), which logs the token out and kills the sessions of keys in use on other
  // threads, whatever list they came from. Superseded lists stay in FAntigas (one per token change;
  // libp11's in-place update crashes in the version shipped).
  TLista FAtual;
  std::string FPresentes;
  std::vector<TLista> FAntigas;
};

}  // namespace quorel
