#pragma once
// The user's internet settings: what the registry's current-user Internet Settings hold for the platform's
// HTTP stack on Windows, kept here in $XDG_CONFIG_HOME/quorel/internet-settings.ini (default
// ~/.config/quorel/). Sections are named by the registry key paths, values are "name=value" lines with
// integers in decimal. The window's browser-settings action writes it; the HTTPS transport reads it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "xml/TMemIni.h"

namespace quorel {

enum class TVersaoTLS { vtTLS10, vtTLS11, vtTLS12, vtTLS13 };

class TConfiguracoesInternet {
 public:
  static constexpr std::string_view SecaoInternetSettings =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  static constexpr std::string_view SecaoSoftwarePublishing =
      "Software\\Microsoft\\Windows\\CurrentVersion\\WinTrust\\Trust Providers\\Software Publishing";
  // Settings of this program's own transport (CABundle).
  static constexpr std::string_view SecaoQuorel = "Software\\Quorel\\Transporte";

  // SecureProtocols bits.
  static constexpr std::uint32_t ProtocoloTLS10 = 0x80, ProtocoloTLS11 = 0x200, ProtocoloTLS12 = 0x800,
                                 ProtocoloTLS13 = 0x2000;

  // $XDG_CONFIG_HOME/quorel/internet-settings.ini, or ~/.config/quorel/internet-settings.ini.
  static std::filesystem::path CaminhoPadrao();

  explicit TConfiguracoesInternet(std::filesystem::path arquivo = CaminhoPadrao());

  // Reads the file; a missing file leaves the settings empty. An unreadable file raises.
  void Ler();
  // Writes the file whole (folders created, the old file replaced only once the new one is complete).
  void Gravar() const;
  const std::filesystem::path& Arquivo() const { return FArquivo; }

  // A REG_DWORD-like value (decimal, or hexadecimal with 0x); nullopt when absent or not a number.
  std::optional<std::uint32_t> LerInteiro(std::string_view secao, std::string_view nome) const;
  std::string LerTexto(std::string_view secao, std::string_view nome, std::string_view padrao = {}) const;
  void EscreverInteiro(std::string_view secao, std::string_view nome, std::uint32_t valor);
  void EscreverTexto(std::string_view secao, std::string_view nome, std::string_view valor);

  // --- what the transport reads ---
  // GlobalUserOffline other than 0.
  bool Offline() const;
  // TLS 1.2, unless SecureProtocols enables an older TLS version (or only TLS 1.3); SSL 2/3 bits are
  // not available here and count for nothing.
  TVersaoTLS VersaoTLSMinima() const;
  // ProxyServer when ProxyEnable is 1, else empty.
  std::string Proxy() const;
  // ProxyOverride as a comma list of hosts that bypass the proxy ("<local>" has no meaning here).
  std::string ProxyExcecoes() const;
  // A CA bundle file added to the trust store that turns full server verification on; empty = a
  // server's trust is recorded, not enforced.
  std::string CABundle() const;
  // VerificarServidor other than 0: strict mode, a server that did not prove itself fails the post.
  bool VerificarServidor() const;
  void SetVerificarServidor(bool v);

 private:
  std::filesystem::path FArquivo;
  TMemIni FIni;
};

}  // namespace quorel
