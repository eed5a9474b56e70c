#pragma once
// The browser-settings action: the four values the platform's HTTPS stack reads from the user's
// internet settings (TConfiguracoesInternet), written with the rest of the file kept.
//
// SecureProtocols enables TLS 1.2 and 1.3 only: every SEFAZ requires TLS 1.2, and SSL 2.0/3.0 and
// TLS 1.0 must stay off.

#include <cstdint>
#include <filesystem>

#include "security/TConfiguracoesInternet.h"

namespace quorel {

inline constexpr std::uint32_t kAjusteCertificateRevocation = 0;
inline constexpr std::uint32_t kAjusteStateSoftwarePublishing = 146944;  // 0x23E00
inline constexpr std::uint32_t kAjusteSecureProtocols =
    TConfiguracoesInternet::ProtocoloTLS12 | TConfiguracoesInternet::ProtocoloTLS13;  // 10240
inline constexpr std::uint32_t kAjusteGlobalUserOffline = 0;

// What the window shows once the values are written.
inline constexpr const char* kTextoAjusteNavegador =
    "Configurações do Certificado no \r\nInternet Explorer realizado com sucesso.";

// Reads the file (other settings are kept), sets CertificateRevocation, State, SecureProtocols and
// GlobalUserOffline, and writes it whole. Raises EZeltDFeException when the file cannot be read or
// written; a failed write leaves the previous file as it was.
void AjustarNavegador(const std::filesystem::path& Arquivo = TConfiguracoesInternet::CaminhoPadrao());

}  // namespace quorel
