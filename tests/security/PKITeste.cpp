/*
 * Helpers of the test PKI: reading a PEM certificate, pointing SoftHSM2 at a per-process copy of
 * the token store, and creating and removing a temporary folder.
 */
#include "PKITeste.h"

#include <openssl/pem.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace quorel::teste {

UniqueX509 LerCertificadoPEM(const std::string& arquivo) {
  std::FILE* f = std::fopen(arquivo.c_str(), "rb");
  if (!f) throw std::runtime_error("sem arquivo " + arquivo);
  // The file is closed before the parse result is checked, so it is not left open when the PEM
  // cannot be read.
  UniqueX509 x(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  if (!x) throw std::runtime_error("PEM ilegível " + arquivo);
  return x;
}

void UsarTokenDoPKI() {
  // Static locals: the folder and the token copy are made once per process, on the first call, and
  // last until exit. SOFTHSM2_CONF is set again on every call.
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
  setenv("SOFTHSM2_CONF", copia.Arquivo("softhsm2.conf").c_str(), 1);
}

TPastaTemporaria::TPastaTemporaria() {
  std::string modelo = (std::filesystem::temp_directory_path() / "quorel-teste-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why it is given modelo's own buffer.
  if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
  FCaminho = modelo;
}

TPastaTemporaria::~TPastaTemporaria() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(FCaminho, ec);
}

}  // namespace quorel::teste
