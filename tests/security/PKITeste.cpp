#include "PKITeste.h"

#include <openssl/pem.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace quorel::teste {

UniqueX509 LerCertificadoPEM(const std::string& arquivo) {
  std::FILE* f = std::fopen(arquivo.c_str(), "rb");
  if (!f) throw std::runtime_error("sem arquivo " + arquivo);
  UniqueX509 x(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  if (!x) throw std::runtime_error("PEM ilegível " + arquivo);
  return x;
}

TPastaTemporaria::TPastaTemporaria() {
  std::string modelo = (std::filesystem::temp_directory_path() / "quorel-teste-XXXXXX").string();
  if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
  FCaminho = modelo;
}

TPastaTemporaria::~TPastaTemporaria() {
  std::error_code ec;
  std::filesystem::remove_all(FCaminho, ec);
}

}  // namespace quorel::teste
