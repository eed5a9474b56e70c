#pragma once
// Paths and facts of the test PKI made by tools/mkpki.sh (ctest fixture "pki"), and a temporary
// folder for tests that write a certificate store.

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "security/OpenSSLPtr.h"

namespace quorel::teste {

inline std::string PKI(const std::string& nome) {
  return std::string(QUOREL_PKI_DIR) + "/" + nome;
}

inline constexpr const char* kSenha = "senha123";
inline constexpr const char* kPIN = "1234";
inline constexpr const char* kSerieCliente = "00A1B2C3D4E5F60718293A4B5C6D7E8F";
inline constexpr const char* kSerieToken = "7A3B0C0D";
inline constexpr const char* kModuloSoftHSM = "/usr/lib/softhsm/libsofthsm2.so";
inline constexpr const char* kSubjectCliente =
    "CN=EMPRESA MODELO LTDA:12345678000195, OU=Presencial, OU=RFB e-CNPJ A1, "
    "OU=Secretaria da Receita Federal do Brasil - RFB, OU=AC TESTE RFB, L=São Paulo, S=SP, O=ICP-Brasil, "
    "C=BR";
inline constexpr const char* kIssuerTeste =
    "CN=AC TESTE RFB, OU=Secretaria da Receita Federal do Brasil - RFB, O=ICP-Brasil, C=BR";

// Dates in tests are read in São Paulo time, whatever the machine's zone.
inline void FusoDeSaoPaulo() {
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
}

// The test PKI's SoftHSM2 token, through a copy of its store of this process's own (SOFTHSM2_CONF,
// inherited by child processes). SoftHSM2 rewrites a token's files on every login, right PIN or
// wrong, and another process listing the token meanwhile can find it missing.
void UsarTokenDoPKI();

UniqueX509 LerCertificadoPEM(const std::string& arquivo);

// A fresh folder removed with everything in it when the object dies.
class TPastaTemporaria {
 public:
  TPastaTemporaria();
  ~TPastaTemporaria();
  TPastaTemporaria(const TPastaTemporaria&) = delete;
  TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;
  const std::filesystem::path& Caminho() const { return FCaminho; }
  std::string Arquivo(const std::string& nome) const { return (FCaminho / nome).string(); }

 private:
  std::filesystem::path FCaminho;
};

}  // namespace quorel::teste
