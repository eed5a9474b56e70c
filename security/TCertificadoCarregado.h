#pragma once
// The certificate a back end holds, from one of three sources: a PFX file opened with its password
// (A1), a PFX in the personal store folder whose key is opened when needed (A1), or a token (A3).

#include <memory>
#include <string>
#include <string_view>

#include "security/FatosCertificado.h"
#include "security/OpenSSLPtr.h"
#include "security/TArquivoPKCS12.h"
#include "security/TMaterialTLS.h"
#include "security/TModuloPKCS11.h"
#include "security/TiposSSL.h"

namespace quorel {

class TCertificadoCarregado {
 public:
  virtual ~TCertificadoCarregado() = default;
  TCertificadoCarregado(const TCertificadoCarregado&) = delete;
  TCertificadoCarregado& operator=(const TCertificadoCarregado&) = delete;

  const X509& Certificado() const { return *FCertificado; }
  const TFatosCertificado& Fatos() const { return FFatos; }
  // A3 when the key lives on a hardware token.
  virtual TSSLTipoCertificado Tipo() const { return TSSLTipoCertificado::tpcA1; }
  // Whether MaterialTLS needs the password (a store-folder PFX whose key is still locked).
  virtual bool PrecisaSenha() const { return false; }
  // Hands the PIN to the certificate's token (a token certificate only; see TCertificadosComPIN).
  virtual void InformarPIN(std::string_view /*pin*/) {}
  // The certificate, its chain and its unlocked private key. Senha opens a store-folder PFX.
  virtual std::unique_ptr<TMaterialTLS> MaterialTLS(std::string_view senha) = 0;

 protected:
  explicit TCertificadoCarregado(UniqueX509 cert);

 private:
  UniqueX509 FCertificado;
  TFatosCertificado FFatos;
};

// A PFX file opened with its password: key and chain already in memory, shared with every other
// holder of the same decoded file (AbrirPKCS12Compartilhado).
class TCertificadoPFX final : public TCertificadoCarregado {
 public:
  explicit TCertificadoPFX(TConteudoPKCS12 conteudo);
  explicit TCertificadoPFX(std::shared_ptr<const TConteudoPKCS12> conteudo);
  std::unique_ptr<TMaterialTLS> MaterialTLS(std::string_view senha) override;

 private:
  std::shared_ptr<const TConteudoPKCS12> FConteudo;
};

// A PFX of the personal store folder, known by its public certificate; the file is opened with the
// password only when the key is needed.
class TCertificadoPastaPKCS12 final : public TCertificadoCarregado {
 public:
  TCertificadoPastaPKCS12(UniqueX509 cert, std::string arquivoPFX);
  bool PrecisaSenha() const override { return true; }
  std::unique_ptr<TMaterialTLS> MaterialTLS(std::string_view senha) override;
  const std::string& ArquivoPFX() const { return FArquivoPFX; }

 private:
  std::string FArquivoPFX;
};

// A certificate on a PKCS#11 token; its key is used on the token after login.
class TCertificadoToken final : public TCertificadoCarregado {
 public:
  TCertificadoToken(std::shared_ptr<TModuloPKCS11> modulo, TCertificadoNoToken noToken);
  TSSLTipoCertificado Tipo() const override { return TSSLTipoCertificado::tpcA3; }
  void InformarPIN(std::string_view pin) override;
  std::unique_ptr<TMaterialTLS> MaterialTLS(std::string_view senha) override;
  const std::string& Token() const { return FNoToken.Token; }

 private:
  std::shared_ptr<TModuloPKCS11> FModulo;
  TCertificadoNoToken FNoToken;
};

// A new reference to the same certificate.
UniqueX509 CopiarX509(const X509& cert);

}  // namespace quorel
