#include "security/PKCS12Compartilhado.h"

#include <openssl/evp.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "security/ErroOpenSSL.h"
#include "security/OpenSSLPtr.h"

namespace quorel {

namespace {

// The cache key: a SHA-256 over the bytes and the password, so no password is kept in clear and a
// file changed on disk is a new entry. The length prefix keeps bytes and password apart.
std::string Chave(std::string_view dados, std::string_view senha) {
  const UniqueEVP_MD_CTX ctx(EVP_MD_CTX_new());
  const std::uint64_t tamanho = dados.size();
  unsigned char resumo[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), &tamanho, sizeof tamanho) != 1 ||
      EVP_DigestUpdate(ctx.get(), dados.data(), dados.size()) != 1 ||
      EVP_DigestUpdate(ctx.get(), senha.data(), senha.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), resumo, &n) != 1)
    throw EZeltDFeException("Erro ao calcular o resumo do Certificado Digital: " + MensagemOpenSSL());
  return std::string(reinterpret_cast<const char*>(resumo), n);
}

struct TCache {
  std::mutex Trava;
  std::map<std::string, std::weak_ptr<const TConteudoPKCS12>> Entradas;
};

TCache& Cache() {
  static TCache c;  // never destroyed before a holder: entries are weak
  return c;
}

}  // namespace

std::shared_ptr<const TConteudoPKCS12> AbrirPKCS12Compartilhado(std::string_view dados,
                                                                std::string_view senha,
                                                                std::string_view origem) {
  const std::string chave = Chave(dados, senha);
  TCache& c = Cache();
  // Held through the decode: components loading the same certificate at once wait for one decode.
  const std::lock_guard trava(c.Trava);
  if (const auto it = c.Entradas.find(chave); it != c.Entradas.end()) {
    if (auto vivo = it->second.lock()) return vivo;
  }
  std::erase_if(c.Entradas, [](const auto& e) { return e.second.expired(); });
  auto novo = std::make_shared<const TConteudoPKCS12>(AbrirPKCS12(dados, senha, origem));
  c.Entradas[chave] = novo;
  return novo;
}

}  // namespace quorel
