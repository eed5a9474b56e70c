/*
 * Keeps, under one mutex, a comma-terminated text of the serials whose token accepted a PIN, and a
 * set of SHA-256 digests of the PINs a token refused. The random 32-byte salt made by the
 * constructor goes into every digest, so a stored digest cannot be matched without it. Entregar
 * checks the list, then the refused set, and only then calls the hand-over. It appends the serial
 * only when that call returns.
 */
#include "security/TCertificadosComPIN.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "security/ErroOpenSSL.h"
#include "security/OpenSSLPtr.h"

namespace quorel {

TCertificadosComPIN::TCertificadosComPIN() : FSal(32, '\0') {
  if (RAND_bytes(reinterpret_cast<unsigned char*>(FSal.data()), static_cast<int>(FSal.size())) != 1)
    throw EZeltDFeException("Erro ao gerar números aleatórios: " + MensagemOpenSSL());
}

std::string TCertificadosComPIN::Texto() const {
  const std::lock_guard trava(FTrava);
  return FTexto;
}

bool TCertificadosComPIN::Contem(std::string_view numeroSerie) const {
  const std::lock_guard trava(FTrava);
  return ContemSemTrava(numeroSerie);
}

// A whole item of the list, not any substring: serial "A1" is not in "0A1B,".
bool TCertificadosComPIN::ContemSemTrava(std::string_view numeroSerie) const {
  // Example: with FTexto "0A1B,A1," the first item "0A1B" does not match "A1". The prefix up to
  // the comma is dropped, and "A1" then matches.
  if (numeroSerie.empty()) return false;
  std::string_view resto = FTexto;
  while (!resto.empty()) {
    const std::size_t virgula = resto.find(',');
    if (resto.substr(0, virgula) == numeroSerie) return true;
    if (virgula == std::string_view::npos) break;
    resto.remove_prefix(virgula + 1);
  }
  return false;
}

std::string TCertificadosComPIN::Impressao(std::string_view numeroSerie, std::string_view pin) const {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  const UniqueEVP_MD_CTX ctx(EVP_MD_CTX_new());
  EVP_MD_CTX* c = ctx.get();
  const bool ok = c && EVP_DigestInit_ex(c, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(c, FSal.data(), FSal.size()) == 1 &&
                  EVP_DigestUpdate(c, numeroSerie.data(), numeroSerie.size()) == 1 &&
                  EVP_DigestUpdate(c, "\0", 1) == 1 && EVP_DigestUpdate(c, pin.data(), pin.size()) == 1 &&
                  EVP_DigestFinal_ex(c, md, &n) == 1;
  if (!ok) throw EZeltDFeException("Erro ao calcular o resumo SHA-256: " + MensagemOpenSSL());
  return std::string(reinterpret_cast<const char*>(md), n);
}

void TCertificadosComPIN::Entregar(const std::string& numeroSerie, std::string_view pin,
                                   const std::function<void()>& entregar) {
  const std::lock_guard trava(FTrava);
  if (ContemSemTrava(numeroSerie)) return;
  std::string impressao = Impressao(numeroSerie, pin);
  if (FRecusados.count(impressao))
    throw EPINIncorreto("PIN incorreto (já recusado pelo token; não foi enviado de novo)");
  try {
    entregar();
  } catch (const EPINIncorreto&) {
    FRecusados.insert(std::move(impressao));
    throw;
  }
  // The serial is appended only after entregar returned, so a failed login of any kind leaves it
  // unlisted and a later call tries again.
  FTexto += numeroSerie;
  FTexto += ',';
}

TCertificadosComPIN& CertificadosComPIN() {
  // The function-local static is built on first use with thread-safe initialization. If RAND_bytes
  // fails, the exception leaves it unbuilt and the next call tries again.
  static TCertificadosComPIN lista;
  return lista;
}

}  // namespace quorel
