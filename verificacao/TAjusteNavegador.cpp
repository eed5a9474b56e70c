/*
 * Writes four fixed browser values into the internet settings file, reading the file first so that
 * its other keys survive the rewrite.
 */
#include "verificacao/TAjusteNavegador.h"

namespace quorel {

void AjustarNavegador(const std::filesystem::path& Arquivo) {
  TConfiguracoesInternet c(Arquivo);
  c.Ler();
  using T = TConfiguracoesInternet;
  c.EscreverInteiro(T::SecaoInternetSettings, "CertificateRevocation", kAjusteCertificateRevocation);
  c.EscreverInteiro(T::SecaoSoftwarePublishing, "State", kAjusteStateSoftwarePublishing);
  c.EscreverInteiro(T::SecaoInternetSettings, "SecureProtocols", kAjusteSecureProtocols);
  c.EscreverInteiro(T::SecaoInternetSettings, "GlobalUserOffline", kAjusteGlobalUserOffline);
  // Nothing reaches the disk before Gravar, so an exception from Ler leaves the file untouched.
  c.Gravar();
}

}  // namespace quorel
