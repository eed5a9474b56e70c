/*
 * Helpers for the test PKI. They give paths under the compile-time QUOREL_PKI_DIR, fix the time
 * zone, and read PEM files, turning a missing file or a parse failure into std::runtime_error.
 * They also keep one copy of the SoftHSM2 token store per process, and every call to
 * UsarTokenDoPKI points SOFTHSM2_CONF at it.
 */
#include "tests/support/PKI.h"

#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "tests/support/PastaTemporaria.h"

namespace quorel::teste {

namespace {

using UniqueFILE = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// The FILE is closed when the returned holder is destroyed.
UniqueFILE Abrir(const std::string& arquivo) {
  UniqueFILE f(std::fopen(arquivo.c_str(), "rb"), &std::fclose);
  if (!f) throw std::runtime_error("sem arquivo " + arquivo);
  return f;
}

}  // namespace

std::string PKI(const std::string& nome) {
  return std::string(QUOREL_PKI_DIR) + "/" + nome;
}

void FusoDeSaoPaulo() {
  // tzset makes localtime and related calls use the new TZ at once.
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
}

UniqueX509 LerCertificadoPEM(const std::string& arquivo) {
  // The temporary holder from Abrir lives until the end of this full expression, so the file stays
  // open exactly for the read.
  UniqueX509 x(PEM_read_X509(Abrir(arquivo).get(), nullptr, nullptr, nullptr));
  if (!x) throw std::runtime_error("PEM ilegível " + arquivo);
  return x;
}

UniqueEVP_PKEY LerChavePEM(const std::string& arquivo) {
  UniqueEVP_PKEY chave(PEM_read_PrivateKey(Abrir(arquivo).get(), nullptr, nullptr, nullptr));
  if (!chave) throw std::runtime_error("PEM ilegível " + arquivo);
  return chave;
}

void UsarTokenDoPKI() {
  // These are function-local statics: the folder and the copy are made on the first call only,
  // thread-safely, and the folder is removed at normal process exit.
  static const TPastaTemporaria copia;
  static const bool copiado = [] {
    std::filesystem::copy(PKI("tokens"), copia.Caminho() / "tokens",
                          std::filesystem::copy_options::recursive);
    std::ofstream(copia.Caminho() / "softhsm2.conf")
        << "directories.tokendir = " << (copia.Caminho() / "tokens").string()
        << "\nobjectstore.backend = file\nlog.level = ERROR\n";
    return true;
  }();
  (void)copiado;
  // Set on every call, so a test that changed the variable in between gets the copy back.
  setenv("SOFTHSM2_CONF", copia.Arquivo("softhsm2.conf").c_str(), 1);
}

}  // namespace quorel::teste
