#pragma once
// What the signing tests need beyond the test PKI's paths: its keys, files, the xmlsec1 tool and
// the A3 token's certificate and key reached through the certificate back end.

#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "PKITeste.h"
#include "security/OpenSSLPtr.h"
#include "security/TDFeCapicom.h"
#include "security/TDFeSSL.h"
#include "security/TMaterialTLS.h"

namespace quorel::teste {

inline UniqueEVP_PKEY LerChavePEM(const std::string& arquivo) {
  std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(arquivo.c_str(), "rb"), &std::fclose);
  if (!f) throw std::runtime_error("sem arquivo " + arquivo);
  UniqueEVP_PKEY chave(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
  if (!chave) throw std::runtime_error("PEM ilegível " + arquivo);
  return chave;
}

inline std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void GravarArquivo(const std::filesystem::path& p, const std::string& conteudo) {
  std::ofstream(p, std::ios::binary) << conteudo;
}

// Checks the signed text with the xmlsec1 command-line tool, trusting the test PKI's chain.
// `noId` names the element whose Id attribute is an ID ("namespace:name"). Empty when it verifies;
// otherwise the tool's output.
inline std::string ConferirNoXmlsec1(const std::string& xml, const std::string& noId,
                                     const std::filesystem::path& pasta) {
  const std::filesystem::path arquivo = pasta / "xmlsec1-entrada.xml";
  const std::filesystem::path saida = pasta / "xmlsec1-saida.txt";
  GravarArquivo(arquivo, xml);
  const std::string cmd = "xmlsec1 --verify --trusted-pem '" + PKI("root.crt") + "' --untrusted-pem '" +
                          PKI("inter.crt") + "' --id-attr:Id '" + noId + "' '" + arquivo.string() + "' >'" +
                          saida.string() + "' 2>&1";
  if (std::system(cmd.c_str()) == 0) return {};
  const std::string texto = LerArquivo(saida);
  return texto.empty() ? "xmlsec1 falhou sem mensagem" : texto;
}

// The A3 certificate of the test PKI's SoftHSM2 token, loaded by serial number with the PIN through
// the configured back end; its key stays on the token.
class TTokenTeste {
 public:
  TTokenTeste() {
    UsarTokenDoPKI();
    FSSL.SetSSLLib(TSSLLib::libCapicomSoap);
    dynamic_cast<TDFeCapicom&>(FSSL.SSLClass())
        .SetOpcoesArmazem({FPasta.Arquivo("certificados"), kModuloSoftHSM, true});
    FSSL.SetNumeroSerie(kSerieToken);
    FSSL.SetSenha(kPIN);
    FMaterial = FSSL.SSLClass().MaterialTLS();
    if (FMaterial == nullptr) throw std::runtime_error("token sem certificado");
  }
  TDFeSSL& SSL() { return FSSL; }
  const std::filesystem::path& Pasta() const { return FPasta.Caminho(); }
  X509* Certificado() const { return FMaterial->Certificado.get(); }
  EVP_PKEY* Chave() const { return FMaterial->Chave.get(); }

 private:
  TPastaTemporaria FPasta;
  TDFeSSL FSSL;
  const TMaterialTLS* FMaterial = nullptr;
};

}  // namespace quorel::teste
