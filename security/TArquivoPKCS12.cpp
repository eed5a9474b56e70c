#include "security/TArquivoPKCS12.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "security/ErroOpenSSL.h"
#include "security/ProvedorLegado.h"
#include "security/TextoSecreto.h"
#include "xml/ArquivoLimitado.h"

namespace quorel {

namespace {

[[noreturn]] void Invalido(std::string_view origem) {
  std::string msg = "Arquivo de Certificado Digital inválido ou não suportado: ";
  msg += origem;
  msg += "\r\n";
  msg += MensagemOpenSSL();
  throw ECertificadoInvalido(msg);
}

enum class TVerificacaoMAC { Confere, NaoConfere, Falhou };

// Whether the MAC verifies with the password; a MAC that cannot be computed at all (an algorithm
// this machine lacks) is a failure of the file, not a wrong password.
TVerificacaoMAC VerificarMAC(PKCS12* p12, const char* senha, int tamanho) {
  ERR_clear_error();
  if (PKCS12_verify_mac(p12, senha, tamanho) == 1) return TVerificacaoMAC::Confere;
  // A plain mismatch leaves the error queue empty.
  const unsigned long e = ERR_peek_last_error();
  if (e == 0 || (ERR_GET_LIB(e) == ERR_LIB_PKCS12 && ERR_GET_REASON(e) == PKCS12_R_MAC_VERIFY_FAILURE))
    return TVerificacaoMAC::NaoConfere;
  return TVerificacaoMAC::Falhou;
}

// The password form whose MAC verifies: an empty password may have been written as "no password"
// (NULL) or as an empty text, as PKCS12_parse itself tells them apart.
TVerificacaoMAC SenhaConfere(PKCS12* p12, const TTextoSecreto& senha, const char*& forma) {
  forma = senha.CStr();
  if (!PKCS12_mac_present(p12)) return TVerificacaoMAC::Confere;
  if (senha.Tamanho() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return TVerificacaoMAC::NaoConfere;
  if (!senha.Vazio()) return VerificarMAC(p12, senha.CStr(), static_cast<int>(senha.Tamanho()));
  forma = nullptr;
  const TVerificacaoMAC semSenha = VerificarMAC(p12, nullptr, 0);
  if (semSenha != TVerificacaoMAC::NaoConfere) return semSenha;
  forma = "";
  return VerificarMAC(p12, "", 0);
}

}  // namespace

TConteudoPKCS12 AbrirPKCS12(std::string_view dados, std::string_view senha, std::string_view origem) {
  ERR_clear_error();
  if (dados.size() > static_cast<std::size_t>(std::numeric_limits<long>::max())) Invalido(origem);
  const auto* p = reinterpret_cast<const unsigned char*>(dados.data());
  UniquePKCS12 p12(d2i_PKCS12(nullptr, &p, static_cast<long>(dados.size())));
  if (!p12) Invalido(origem);

  const TTextoSecreto clara(senha);
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* pilha = nullptr;
  // The common file opens at once (PKCS12_parse checks the MAC itself: each check derives a key
  // from the password, a few thousand hash rounds); the checks below only tell why one did not.
  bool ok = !clara.Vazio() && PKCS12_parse(p12.get(), clara.CStr(), &chave, &cert, &pilha) == 1;
  if (!ok) {
    const char* forma = nullptr;
    TVerificacaoMAC mac = SenhaConfere(p12.get(), clara, forma);
    if (mac == TVerificacaoMAC::Falhou && GarantirProvedorLegado())
      mac = SenhaConfere(p12.get(), clara, forma);
    if (mac == TVerificacaoMAC::Falhou) Invalido(origem);
    if (mac == TVerificacaoMAC::NaoConfere) {
      ERR_clear_error();
      std::string msg = "Senha incorreta para o Certificado Digital: ";
      msg += origem;
      throw ESenhaCertificadoIncorreta(msg);
    }
    ERR_clear_error();
    ok = PKCS12_parse(p12.get(), forma, &chave, &cert, &pilha) == 1;
    if (!ok && GarantirProvedorLegado()) {
      // The MAC verified, so the password is right: the failure is a cipher the default provider lacks.
      ERR_clear_error();
      ok = PKCS12_parse(p12.get(), forma, &chave, &cert, &pilha) == 1;
    }
  }
  if (!ok) Invalido(origem);

  TConteudoPKCS12 r;
  r.Certificado.reset(cert);
  r.Chave.reset(chave);
  const UniquePilhaX509 ca(pilha);
  while (ca && sk_X509_num(ca.get()) > 0) {
    UniqueX509 c(sk_X509_shift(ca.get()));
    r.Cadeia.push_back(std::move(c));
  }
  // A key no certificate of the file matches leaves the certificate among the others; one paired by
  // its local key id alone is checked here, or the TLS handshake would fail later with no clue.
  const char* falta = nullptr;
  if (!r.Chave) {
    falta = "Arquivo de Certificado Digital sem chave privada: ";
  } else if (!r.Certificado && r.Cadeia.empty()) {
    falta = "Arquivo de Certificado Digital sem certificado: ";
  } else if (!r.Certificado || X509_check_private_key(r.Certificado.get(), r.Chave.get()) != 1) {
    ERR_clear_error();
    falta = "A chave privada não pertence ao certificado do Arquivo de Certificado Digital: ";
  }
  if (falta) throw ECertificadoInvalido(std::string(falta) + std::string(origem));
  return r;
}

std::string LerArquivoBinario(const std::string& caminho) {
  try {
    return LerArquivoLimitado(caminho, kLimitePFX, "Arquivo de certificado (PFX)");
  } catch (const std::system_error& e) {
    throw EZeltDFeException("Erro ao abrir o arquivo: " + caminho + " (" + std::strerror(e.code().value()) +
                            ")");
  }
}

}  // namespace quorel
