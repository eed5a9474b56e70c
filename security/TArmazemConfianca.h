#pragma once
// The certificates a SEFAZ server's chain is judged against: the ICP-Brasil CAs shipped inside the
// program, the system store (/etc/ssl/certs) and any file the user adds (a CA
// bundle, a corporate proxy's CA). Only self-signed certificates anchor trust; the intermediates
// help build a chain a server sent incomplete. A built store is read-only and may be shared by
// threads. Certificates are kept as DER and parsed only when a chain names them (the store holds
// some 300; a verification needs two or three).

#include <openssl/x509.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "security/ColecaoCertificados.h"
#include "security/FatosTransporte.h"
#include "security/OpenSSLPtr.h"

namespace quorel {

class TArmazemConfianca {
 public:
  // An empty store. Raises EZeltDFeException with OpenSSL's text when it cannot be made.
  TArmazemConfianca();

  // Adds every certificate of a PEM text; raises EZeltDFeException naming `origem` when the text
  // holds none or a damaged one (as TColecaoCertificados judges damage).
  void AdicionarPem(std::string_view pem, std::string_view origem);
  // Adds a PEM file (at most 8 MB); raises EZeltDFeException naming the file when it cannot be read.
  void AdicionarArquivo(const std::filesystem::path& arquivo);
  // Adds the system store when the machine has one: its hashed folder (/etc/ssl/certs), read as
  // chains ask, else its bundle file; a missing store adds nothing. Never raises for it.
  void AdicionarSistema();
  // Adds every certificate of another store (shared, not copied).
  void AdicionarArmazem(const TArmazemConfianca& outro);

  std::size_t Quantidade() const { return FQuantidade; }

  // The server's certificate (`folha`) with what the server sent (`enviados`, may be null), judged
  // for `host` (a name or an IP address) now: chain to an anchor, dates, server purpose, host name.
  // Fills everything of TConfiancaServidor but Fraquezas and Recusado. Never raises.
  TConfiancaServidor Verificar(X509* folha, STACK_OF(X509) * enviados, std::string_view host) const;
  // The certificate chains to an anchor of this store (dates and purpose not judged). Never raises.
  bool Encadeia(X509* certificado, STACK_OF(X509) * cadeia) const;

  // The ICP-Brasil CA certificates compiled into the program, as DER. Never raises.
  static std::vector<std::string_view> CertificadosICPBrasil();
  // ICP-Brasil and the system store, built once per process and shared. Raises EZeltDFeException
  // only when the embedded certificates cannot be read (a broken build).
  static std::shared_ptr<const TArmazemConfianca> Padrao();
  // The ICP-Brasil certificates alone, built once per process (same raising rule).
  static std::shared_ptr<const TArmazemConfianca> ICPBrasil();

 private:
  void Adicionar(std::shared_ptr<const TFonteCertificados> fonte);
  // Parses into the store every certificate a chain from `folha` (with `enviados`) may need: those
  // named as issuer or subject along it, up to the anchors.
  void Carregar(X509* folha, STACK_OF(X509) * enviados) const;

  std::vector<std::shared_ptr<const TFonteCertificados>> FFontes;
  std::size_t FQuantidade = 0;
  // The store is a cache of what chains have asked for so far.
  mutable std::mutex FTrava;
  mutable std::set<std::string> FNomesCarregados;  // DER of each subject name looked up
  UniqueX509_STORE FArmazem;
};

// "emissor desconhecido (unable to get local issuer certificate)": the reason of an X509_V_ code in
// Portuguese for the common cases, with OpenSSL's own text. Never raises.
std::string MotivoVerificacao(int codigo);

}  // namespace quorel
