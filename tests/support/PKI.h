#pragma once
// Paths and facts of the test PKI made by tools/mkpki.sh (ctest fixture "pki"), its token and its
// certificates.

#include <string>

#include "security/OpenSSLPtr.h"

namespace quorel::teste {

// The path of a file of the test PKI.
std::string PKI(const std::string& nome);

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
void FusoDeSaoPaulo();

// The test PKI's SoftHSM2 token, through a copy of its store of this process's own (SOFTHSM2_CONF,
// inherited by child processes). SoftHSM2 rewrites a token's files on every login, right PIN or
// wrong, and another process listing the token meanwhile can find it missing.
void UsarTokenDoPKI();

// A PEM certificate or private key; raises std::runtime_error when the file is missing or unreadable.
UniqueX509 LerCertificadoPEM(const std::string& arquivo);
UniqueEVP_PKEY LerChavePEM(const std::string& arquivo);

}  // namespace quorel::teste
