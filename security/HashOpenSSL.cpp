/*
 * Computes a digest of a byte string with OpenSSL's EVP interface or, when a key is given, signs
 * the data with that digest. A private table maps each TSSLDgst to the name EVP_MD_fetch looks
 * algorithms up by and to the enumerator's spelling, which is used only in error text.
 * CalcularHash fetches the algorithm once, then takes either the plain digest path or the
 * digest-sign path on a fresh context.
 */
#include "security/HashOpenSSL.h"

#include <openssl/err.h>

#include <memory>

#include "security/ErroOpenSSL.h"
#include "security/OpenSSLPtr.h"
#include "xml/Excecoes.h"

namespace quorel {

namespace {

constexpr const char* kErroAssinarHash = "Erro ao assinar o hash: ";

struct TDigestInfo {
  const char* Nome;       // OpenSSL's name
  const char* Enumerado;  // for messages
};

// Both dgstSHA and dgstSHA1 map to "SHA1", so they give the same result. A value outside the
// listed cases yields an empty name, and "?" in the message.
TDigestInfo Info(TSSLDgst d) {
  switch (d) {
    case TSSLDgst::dgstMD2:
      return {"MD2", "dgstMD2"};
    case TSSLDgst::dgstMD4:
      return {"MD4", "dgstMD4"};
    case TSSLDgst::dgstMD5:
      return {"MD5", "dgstMD5"};
    case TSSLDgst::dgstRMD160:
      return {"RIPEMD160", "dgstRMD160"};
    case TSSLDgst::dgstSHA:
      return {"SHA1", "dgstSHA"};  // CryptoAPI's CALG_SHA is SHA-1
    case TSSLDgst::dgstSHA1:
      return {"SHA1", "dgstSHA1"};
    case TSSLDgst::dgstSHA256:
      return {"SHA256", "dgstSHA256"};
    case TSSLDgst::dgstSHA512:
      return {"SHA512", "dgstSHA512"};
  }
  return {"", "?"};
}

}  // namespace

std::string CalcularHash(std::string_view dados, TSSLDgst digest, EVP_PKEY* chave) {
  const TDigestInfo info = Info(digest);
  UniqueEVP_MD md(EVP_MD_fetch(nullptr, info.Nome, nullptr));
  if (!md) {
    // The failed fetch leaves entries on OpenSSL's error queue; clearing them keeps them out of
    // the text of a later MensagemOpenSSL.
    ERR_clear_error();
    throw EZeltDFeException(std::string("Algoritmo de hash ") + info.Enumerado + " não suportado");
  }
  UniqueEVP_MD_CTX ctx(EVP_MD_CTX_new());
  if (!ctx) throw std::bad_alloc();

  std::string resultado;
  if (chave == nullptr) {
    // EVP_DigestFinal_ex writes straight into the string, so it is sized to the digest's length
    // first; n then trims it to what was written.
    resultado.resize(static_cast<std::size_t>(EVP_MD_get_size(md.get())));
    unsigned int n = 0;
    if (EVP_DigestInit_ex(ctx.get(), md.get(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), dados.data(), dados.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(resultado.data()), &n) != 1)
      throw EZeltDFeException("Erro ao calcular o hash: " + MensagemOpenSSL());
    resultado.resize(n);
    return resultado;
  }

  std::size_t n = 0;
  // The first Final call, with a null buffer, only reports in n how large the signature can be.
  if (EVP_DigestSignInit(ctx.get(), nullptr, md.get(), nullptr, chave) != 1 ||
      EVP_DigestSignUpdate(ctx.get(), dados.data(), dados.size()) != 1 ||
      EVP_DigestSignFinal(ctx.get(), nullptr, &n) != 1)
    throw EZeltDFeException(kErroAssinarHash + MensagemOpenSSL());
  resultado.resize(n);
  // The second Final call writes the signature and may set n below that first figure, hence the
  // resize after it.
  if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(resultado.data()), &n) != 1)
    throw EZeltDFeException(kErroAssinarHash + MensagemOpenSSL());
  resultado.resize(n);
  return resultado;
}

}  // namespace quorel
