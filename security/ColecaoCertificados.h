#pragma once
// Where a trust store finds CA certificates: by subject, parsed only when a chain names them.
// Parsing a certificate in OpenSSL 3 decodes its public key through the provider machinery; a store
// of the system's CAs and ICP-Brasil's holds some 450 of them, of which a verification needs two or
// three. Every source is immutable once made (a folder is read as asked): threads share them freely.

#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "security/OpenSSLPtr.h"

namespace quorel {

class TFonteCertificados {
 public:
  virtual ~TFonteCertificados() = default;
  // The certificates whose subject is `nome` (those that do not parse are left out). Never raises.
  virtual std::vector<UniqueX509> ComSujeito(const X509_NAME* nome) const = 0;
  // How many certificates it holds (a folder: none counted, it is read only as asked).
  virtual std::size_t Quantidade() const = 0;
};

// Certificates held as DER in memory, indexed by the OpenSSL hash of their subject.
class TColecaoCertificados : public TFonteCertificados {
 public:
  // Reads every CERTIFICATE block of a PEM text (other blocks are skipped). Raises EZeltDFeException
  // naming `origem` when the text holds no certificate, a block is not valid base64, or a
  // certificate's subject cannot be read. A certificate whose other parts (key, extensions) are
  // damaged is found unusable only when a chain needs it.
  TColecaoCertificados(std::string_view pem, std::string_view origem);

  // An index written at build time (tools/indice-certificados): records of the subject hash (4 bytes,
  // little-endian), the DER length (4 bytes, little-endian) and the DER. The bytes must outlive the
  // collection. Raises EZeltDFeException naming `origem` when a record runs past the end.
  static TColecaoCertificados DeIndice(std::string_view indice, std::string_view origem);

  std::vector<UniqueX509> ComSujeito(const X509_NAME* nome) const override;
  std::size_t Quantidade() const override { return FItens.size(); }

  // Each certificate's DER, in order. Never raises.
  std::vector<std::string_view> Todos() const;

 private:
  TColecaoCertificados() = default;
  std::string_view Der(std::size_t i) const;

  struct TItem {
    std::uint32_t Hash = 0;
    std::size_t Inicio = 0, Tamanho = 0;  // in the DER bytes
  };
  std::string FDer;          // decoded from PEM
  std::string_view FIndice;  // or the build-time index's bytes
  std::vector<TItem> FItens;
};

// A hashed certificate folder (/etc/ssl/certs: HASH.0, HASH.1, ... links kept by the system's
// update-ca-certificates), read one subject at a time.
class TPastaCertificados : public TFonteCertificados {
 public:
  explicit TPastaCertificados(std::filesystem::path pasta) : FPasta(std::move(pasta)) {}
  // The folder holds at least one hashed name. Never raises.
  static bool TemIndice(const std::filesystem::path& pasta);

  std::vector<UniqueX509> ComSujeito(const X509_NAME* nome) const override;
  std::size_t Quantidade() const override { return 0; }

 private:
  std::filesystem::path FPasta;
};

// OpenSSL's subject hash (the name of a hashed folder's links); 0 when it cannot be computed.
std::uint32_t HashSujeito(const X509_NAME* nome);

}  // namespace quorel
