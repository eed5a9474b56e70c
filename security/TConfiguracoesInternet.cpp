/*
 * Keeps registry-style internet settings in an INI file held in memory: Ler replaces the in-memory
 * content with the file's text, the Escrever methods change it, and only Gravar writes it back.
 * LerInteiro and LerTexto are the raw accessors; Offline, VersaoTLSMinima, Proxy, ProxyExcecoes,
 * CABundle and VerificarServidor turn fixed section and value names into what the transport needs.
 * Each of the integer readers among them treats an absent or non-numeric value as 0.
 */
#include "security/TConfiguracoesInternet.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "xml/ArquivoAtomico.h"
#include "xml/ArquivoLimitado.h"
#include "xml/Excecoes.h"
#include "xml/PastaPessoal.h"

namespace quorel {
namespace {

// Trims only spaces and tabs from both ends and keeps inner blanks, so " a b\t" gives "a b". A
// text of nothing but blanks gives an empty string.
std::string Aparado(std::string_view t) {
  const std::size_t i = t.find_first_not_of(" \t");
  if (i == std::string_view::npos) return {};
  return std::string(t.substr(i, t.find_last_not_of(" \t") - i + 1));
}

}  // namespace

std::filesystem::path TConfiguracoesInternet::CaminhoPadrao() {
  std::filesystem::path base;
  // XDG_CONFIG_HOME counts only when it is an absolute path; an unset, empty or relative value
  // falls back to the home folder's .config.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else {
    base = PastaPessoal() / ".config";
  }
  return base / "quorel" / "internet-settings.ini";
}

TConfiguracoesInternet::TConfiguracoesInternet(std::filesystem::path arquivo)
    : FArquivo(std::move(arquivo)), FIni(FArquivo.string()) {}

void TConfiguracoesInternet::Ler() {
  // Cleared first so that a missing file, or a read that raises, leaves no settings from an
  // earlier load.
  FIni.Limpar();
  std::error_code ec;
  // Returns only when the file is known to be absent; when existence could not be checked, ec is
  // set and the read below reports the error.
  if (!std::filesystem::exists(FArquivo, ec) && !ec) return;
  try {
    FIni.Carregar(
        LerArquivoLimitado(FArquivo.string(), kLimiteTexto, "Arquivo de configurações de internet"));
  } catch (const std::system_error& e) {
    throw EZeltDFeException("Não foi possível ler " + FArquivo.string() + ": " +
                            std::strerror(e.code().value()));
  }
}

void TConfiguracoesInternet::Gravar() const {
  const std::string texto = FIni.Texto();
  std::error_code ec;
  // Errors creating the folders are ignored here; only a failure of the write itself raises.
  if (FArquivo.has_parent_path()) std::filesystem::create_directories(FArquivo.parent_path(), ec);
  try {
    GravarArquivoAtomico(FArquivo.string(), texto);
  } catch (const std::system_error& e) {
    throw EZeltDFeException("Não foi possível gravar " + FArquivo.string() + ": " + e.code().message());
  }
}

std::optional<std::uint32_t> TConfiguracoesInternet::LerInteiro(std::string_view secao,
                                                                std::string_view nome) const {
  const std::string t = Aparado(FIni.LerString(secao, nome));
  std::string_view v = t;
  int base = 10;
  // The 0x prefix is taken only when digits follow it: "0x1F" reads as 31 in base 16, while "0x"
  // alone stays in base 10, parses as 0 with "x" left over, and gives nullopt.
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    v.remove_prefix(2);
    base = 16;
  }
  std::uint32_t r = 0;
  const auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), r, base);
  // Rejects an empty value, a value beyond the uint32 range and any trailing text, so "12a" or
  // "-1" give nullopt.
  if (v.empty() || erro != std::errc() || fim != v.data() + v.size()) return std::nullopt;
  return r;
}

std::string TConfiguracoesInternet::LerTexto(std::string_view secao, std::string_view nome,
                                             std::string_view padrao) const {
  return FIni.LerString(secao, nome, padrao);
}

void TConfiguracoesInternet::EscreverInteiro(std::string_view secao, std::string_view nome,
                                             std::uint32_t valor) {
  FIni.EscreverString(secao, nome, std::to_string(valor));
}

void TConfiguracoesInternet::EscreverTexto(std::string_view secao, std::string_view nome,
                                           std::string_view valor) {
  FIni.EscreverString(secao, nome, valor);
}

bool TConfiguracoesInternet::Offline() const {
  return LerInteiro(SecaoInternetSettings, "GlobalUserOffline").value_or(0) != 0;
}

TVersaoTLS TConfiguracoesInternet::VersaoTLSMinima() const {
  // The lowest enabled TLS version wins: 0xA00 (TLS 1.1 and 1.2) gives vtTLS11, 0x2000 alone gives
  // vtTLS13, and 0 or a value with none of these bits gives vtTLS12.
  const std::uint32_t p = LerInteiro(SecaoInternetSettings, "SecureProtocols").value_or(0);
  if (p & ProtocoloTLS10) return TVersaoTLS::vtTLS10;
  if (p & ProtocoloTLS11) return TVersaoTLS::vtTLS11;
  if (p & ProtocoloTLS12) return TVersaoTLS::vtTLS12;
  if (p & ProtocoloTLS13) return TVersaoTLS::vtTLS13;
  return TVersaoTLS::vtTLS12;
}

std::string TConfiguracoesInternet::Proxy() const {
  // ProxyEnable must be exactly 1; a value of 2 or a missing value gives no proxy.
  if (LerInteiro(SecaoInternetSettings, "ProxyEnable").value_or(0) != 1) return {};
  return Aparado(LerTexto(SecaoInternetSettings, "ProxyServer"));
}

std::string TConfiguracoesInternet::ProxyExcecoes() const {
  std::string r;
  const std::string t = FIni.LerString(SecaoInternetSettings, "ProxyOverride");
  // Uses <= so the part after the last ';' is also taken; "a; <local> ;b;" gives "a,b", with
  // blanks, empty parts and <local> dropped.
  for (std::size_t inicio = 0; inicio <= t.size();) {
    std::size_t fim = t.find(';', inicio);
    if (fim == std::string::npos) fim = t.size();
    const std::string item = Aparado(t.substr(inicio, fim - inicio));
    if (!item.empty() && item != "<local>") r += (r.empty() ? "" : ",") + item;
    inicio = fim + 1;
  }
  return r;
}

std::string TConfiguracoesInternet::CABundle() const {
  return Aparado(LerTexto(SecaoQuorel, "CABundle"));
}

bool TConfiguracoesInternet::VerificarServidor() const {
  return LerInteiro(SecaoQuorel, "VerificarServidor").value_or(0) != 0;
}

// Stored as 1 or 0 in memory only; Gravar must be called to persist it.
void TConfiguracoesInternet::SetVerificarServidor(bool v) {
  EscreverInteiro(SecaoQuorel, "VerificarServidor", v ? 1 : 0);
}

}  // namespace quorel
