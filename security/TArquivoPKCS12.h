#pragma once
// Opening a PKCS#12 (PFX) file: certificate, private key and chain, with the wrong password told
// apart from a damaged or unsupported file.

#include <string>
#include <string_view>
#include <vector>

#include "security/OpenSSLPtr.h"
#include "xml/Excecoes.h"

namespace quorel {

// The password does not open the file (its integrity MAC does not verify).
class ESenhaCertificadoIncorreta : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

// The bytes are not a PKCS#12 file, are damaged, use a cipher this machine cannot read, or lack the
// certificate or the key (or hold a key that does not belong to the certificate).
class ECertificadoInvalido : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

struct TConteudoPKCS12 {
  UniqueX509 Certificado;
  UniqueEVP_PKEY Chave;
  std::vector<UniqueX509> Cadeia;  // the other certificates of the file, in file order
};

// Opens PKCS#12 bytes with the password. Origem names the file in messages. Old ciphers (RC2-40)
// get the legacy provider on demand. Raises ESenhaCertificadoIncorreta or ECertificadoInvalido.
TConteudoPKCS12 AbrirPKCS12(std::string_view dados, std::string_view senha, std::string_view origem);

// The bytes of a PFX file; raises EZeltDFeException with the system's reason when unreadable and
// EArquivoRecusado when it is not a regular file or is over kLimitePFX.
std::string LerArquivoBinario(const std::string& caminho);

}  // namespace quorel
