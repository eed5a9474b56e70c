/*
 * Support for signing tests. ConferirNoXmlsec1 writes the signed text into the given folder and
 * runs the xmlsec1 tool on it through the shell. TTokenTeste builds a TDFeSSL set to the Capicom
 * back end over the test PKI's SoftHSM2 token, and keeps the material that back end reports so the
 * certificate and key can be handed out.
 */
#include "tests/support/MaterialAssinatura.h"

#include <cstdlib>
#include <stdexcept>

#include "security/TDFeCapicom.h"
#include "security/TMaterialTLS.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PKI.h"

namespace quorel::teste {

std::string ConferirNoXmlsec1(const std::string& xml, const std::string& noId,
                              const std::filesystem::path& pasta) {
  const std::filesystem::path arquivo = pasta / "xmlsec1-entrada.xml";
  const std::filesystem::path saida = pasta / "xmlsec1-saida.txt";
  GravarArquivo(arquivo, xml);
  // Every path and the Id name are wrapped in single quotes for the shell. Both stdout and stderr
  // go to the output file, so the text of a failure holds whatever the tool printed.
  const std::string cmd = "xmlsec1 --verify --trusted-pem '" + PKI("root.crt") + "' --untrusted-pem '" +
                          PKI("inter.crt") + "' --id-attr:Id '" + noId + "' '" + arquivo.string() + "' >'" +
                          saida.string() + "' 2>&1";
  // std::system returns 0 only when the shell ran and the tool exited with 0, so the output file
  // is read only on failure.
  if (std::system(cmd.c_str()) == 0) return {};
  const std::string texto = LerArquivo(saida);
  return texto.empty() ? "xmlsec1 falhou sem mensagem" : texto;
}

TTokenTeste::TTokenTeste() {
  // Points SOFTHSM2_CONF at this process's copy of the token store before the back end is set up
  // and asked for the token's material.
  UsarTokenDoPKI();
  FSSL.SetSSLLib(TSSLLib::libCapicomSoap);
  // dynamic_cast on a reference throws std::bad_cast if the class chosen on the line above is not
  // a TDFeCapicom.
  dynamic_cast<TDFeCapicom&>(FSSL.SSLClass())
      .SetOpcoesArmazem({FPasta.Arquivo("certificados"), kModuloSoftHSM, true});
  FSSL.SetNumeroSerie(kSerieToken);
  FSSL.SetSenha(kPIN);
  // The material belongs to FSSL's back end and FMaterial only borrows it, so it, and the pointers
  // handed out below, last as long as this object.
  FMaterial = FSSL.SSLClass().MaterialTLS();
  if (FMaterial == nullptr) throw std::runtime_error("token sem certificado");
}

X509* TTokenTeste::Certificado() const {
  // .get() lends the pointer without giving up ownership, so the caller must not free it.
  return FMaterial->Certificado.get();
}

EVP_PKEY* TTokenTeste::Chave() const {
  return FMaterial->Chave.get();
}

}  // namespace quorel::teste
