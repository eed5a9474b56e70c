/*
 * Turns each kind of loaded certificate into the TLS material (certificate, chain and unlocked
 * key). Each material holds new references to the same OpenSSL objects rather than copies, so it
 * can outlive the loaded certificate or the decoded PFX it came from. A store-folder PFX is read
 * from disk and decoded again on every call. A token certificate's key is fetched from its module,
 * which the material keeps alive.
 */
#include "security/TCertificadoCarregado.h"

#include "security/PKCS12Compartilhado.h"
#include "security/TCertificadosComPIN.h"
#include "xml/Excecoes.h"

namespace quorel {

namespace {

// Taking a reference first means the returned owner releases only that reference, and the caller's
// key stays valid.
UniqueEVP_PKEY CopiarChave(EVP_PKEY& chave) {
  EVP_PKEY_up_ref(&chave);
  return UniqueEVP_PKEY(&chave);
}

std::unique_ptr<TMaterialTLS> MaterialDe(const TConteudoPKCS12& c) {
  auto m = std::make_unique<TMaterialTLS>();
  m->Certificado = CopiarX509(*c.Certificado);
  m->Chave = CopiarChave(*c.Chave);
  for (const auto& x : c.Cadeia) m->Cadeia.push_back(CopiarX509(*x));
  return m;
}

}  // namespace

// The original owner and the returned one each release a reference, and the certificate lives
// until the last release.
UniqueX509 CopiarX509(const X509& cert) {
  X509* x = const_cast<X509*>(&cert);  // up_ref changes only the reference count
  X509_up_ref(x);
  return UniqueX509(x);
}

TCertificadoCarregado::TCertificadoCarregado(UniqueX509 cert)
    : FCertificado(std::move(cert)), FFatos(LerFatosCertificado(*FCertificado)) {}

TCertificadoPFX::TCertificadoPFX(TConteudoPKCS12 conteudo)
    : TCertificadoPFX(std::make_shared<const TConteudoPKCS12>(std::move(conteudo))) {}

TCertificadoPFX::TCertificadoPFX(std::shared_ptr<const TConteudoPKCS12> conteudo)
    : TCertificadoCarregado(CopiarX509(*conteudo->Certificado)), FConteudo(std::move(conteudo)) {}

std::unique_ptr<TMaterialTLS> TCertificadoPFX::MaterialTLS(std::string_view) {
  return MaterialDe(*FConteudo);
}

TCertificadoPastaPKCS12::TCertificadoPastaPKCS12(UniqueX509 cert, std::string arquivoPFX)
    : TCertificadoCarregado(std::move(cert)), FArquivoPFX(std::move(arquivoPFX)) {}

std::unique_ptr<TMaterialTLS> TCertificadoPastaPKCS12::MaterialTLS(std::string_view senha) {
  const auto c = AbrirPKCS12Compartilhado(LerArquivoBinario(FArquivoPFX), senha, FArquivoPFX);
  // X509_cmp returns 0 only for the same certificate. A file that now holds another certificate is
  // refused here rather than handing out a key for the wrong one.
  if (X509_cmp(c->Certificado.get(), &Certificado()) != 0)
    throw ECertificadoInvalido("O arquivo " + FArquivoPFX + " não contém o certificado " +
                               Fatos().NumeroSerie);
  return MaterialDe(*c);
}

TCertificadoToken::TCertificadoToken(std::shared_ptr<TModuloPKCS11> modulo, TCertificadoNoToken noToken)
    : TCertificadoCarregado(CopiarX509(*noToken.Certificado)),
      FModulo(std::move(modulo)),
      FNoToken(std::move(noToken)) {}

void TCertificadoToken::InformarPIN(std::string_view pin) {
  // The login runs only when this serial is not yet listed, so other back ends loading the same
  // token certificate do not log in again.
  CertificadosComPIN().Entregar(Fatos().NumeroSerie, pin, [&] { FModulo->Login(FNoToken, pin); });
}

std::unique_ptr<TMaterialTLS> TCertificadoToken::MaterialTLS(std::string_view) {
  UniqueEVP_PKEY chave = FModulo->ChavePrivada(FNoToken);
  if (!chave)
    throw EZeltDFeException("Chave privada não disponível no token \"" + FNoToken.Token +
                            "\" (informe o PIN do token na Senha do certificado)");
  auto m = std::make_unique<TMaterialTLS>();
  m->Certificado = CopiarX509(Certificado());
  m->Chave = std::move(chave);
  m->Cadeia = FModulo->Cadeia(FNoToken);
  m->FDono = FModulo;  // the key works through the module's session
  return m;
}

}  // namespace quorel
