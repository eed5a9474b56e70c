#pragma once
// What the signing tests need beyond the test PKI's paths: the xmlsec1 tool's opinion of a signed
// text, and the A3 token's certificate and key reached through the certificate back end.

#include <openssl/x509.h>

#include <filesystem>
#include <string>

#include "security/TDFeSSL.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel {
struct TMaterialTLS;
}

namespace quorel::teste {

// Checks the signed text with the xmlsec1 command-line tool, trusting the test PKI's chain.
// `noId` names the element whose Id attribute is an ID ("namespace:name"). Empty when it verifies;
// otherwise the tool's output.
std::string ConferirNoXmlsec1(const std::string& xml, const std::string& noId,
                              const std::filesystem::path& pasta);

// The A3 certificate of the test PKI's SoftHSM2 token, loaded by serial number with the PIN through
// the configured back end; its key stays on the token. Raises std::runtime_error when the token shows
// no certificate.
class TTokenTeste {
 public:
  TTokenTeste();
  TDFeSSL& SSL() { return FSSL; }
  const std::filesystem::path& Pasta() const { return FPasta.Caminho(); }
  X509* Certificado() const;
  EVP_PKEY* Chave() const;

 private:
  TPastaTemporaria FPasta;
  TDFeSSL FSSL;
  const TMaterialTLS* FMaterial = nullptr;
};

}  // namespace quorel::teste
