#pragma once
// Keys and certificates of the test PKI (tools/mkpki.sh, ctest fixture "pki") for the signing tests:
// PEM files for the A1 case and the SoftHSM2 token for the A3 case.

#include <libp11.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "security/OpenSSLPtr.h"

namespace quorel::teste {

inline std::string ArquivoPki(const std::string& nome) {
  return std::string(QUOREL_PKI_DIR) + "/" + nome;
}

inline UniqueX509 LerCertificadoPem(const std::string& nome) {
  std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(ArquivoPki(nome).c_str(), "rb"), &std::fclose);
  if (!f) throw std::runtime_error("sem o arquivo " + ArquivoPki(nome));
  return UniqueX509(PEM_read_X509(f.get(), nullptr, nullptr, nullptr));
}

inline UniqueEVP_PKEY LerChavePem(const std::string& nome) {
  std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(ArquivoPki(nome).c_str(), "rb"), &std::fclose);
  if (!f) throw std::runtime_error("sem o arquivo " + ArquivoPki(nome));
  return UniqueEVP_PKEY(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
}

inline std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void GravarArquivo(const std::filesystem::path& p, const std::string& conteudo) {
  std::ofstream(p, std::ios::binary) << conteudo;
}

// The A3 certificate's key on the SoftHSM2 token of the test PKI, reached through libp11 after a
// login with the token's PIN. The key lives as long as this object.
class TTokenTeste {
 public:
  TTokenTeste() {
    setenv("SOFTHSM2_CONF", ArquivoPki("softhsm2.conf").c_str(), 1);
    FCtx = PKCS11_CTX_new();
    if (FCtx == nullptr || PKCS11_CTX_load(FCtx, "/usr/lib/softhsm/libsofthsm2.so") != 0)
      throw std::runtime_error("módulo SoftHSM2 não carregado");
    FCarregado = true;
    if (PKCS11_enumerate_slots(FCtx, &FSlots, &FNumSlots) != 0) throw std::runtime_error("sem slots");
    PKCS11_SLOT* slot = nullptr;
    for (unsigned i = 0; i < FNumSlots; ++i)
      if (FSlots[i].token != nullptr && std::string(FSlots[i].token->label) == "ECNPJ-A3") slot = &FSlots[i];
    if (slot == nullptr) throw std::runtime_error("token ECNPJ-A3 não encontrado");
    if (PKCS11_login(slot, 0, "1234") != 0) throw std::runtime_error("login no token falhou");
    PKCS11_CERT* certs = nullptr;
    unsigned int n = 0;
    if (PKCS11_enumerate_certs(slot->token, &certs, &n) != 0 || n == 0)
      throw std::runtime_error("token sem certificados");
    FCertificado.reset(X509_dup(certs[0].x509));
    PKCS11_KEY* chave = PKCS11_find_key(&certs[0]);
    if (chave == nullptr) throw std::runtime_error("chave do certificado não encontrada no token");
    FChave.reset(PKCS11_get_private_key(chave));
    if (!FChave) throw std::runtime_error("chave privada do token indisponível");
  }
  ~TTokenTeste() {
    FChave.reset();
    if (FSlots != nullptr) PKCS11_release_all_slots(FCtx, FSlots, FNumSlots);
    if (FCarregado) PKCS11_CTX_unload(FCtx);
    if (FCtx != nullptr) PKCS11_CTX_free(FCtx);
  }
  TTokenTeste(const TTokenTeste&) = delete;
  TTokenTeste& operator=(const TTokenTeste&) = delete;

  X509* Certificado() const { return FCertificado.get(); }
  EVP_PKEY* Chave() const { return FChave.get(); }

 private:
  PKCS11_CTX* FCtx = nullptr;
  bool FCarregado = false;
  PKCS11_SLOT* FSlots = nullptr;
  unsigned int FNumSlots = 0;
  UniqueX509 FCertificado;
  UniqueEVP_PKEY FChave;
};

}  // namespace quorel::teste
