#include "xml/ArquivoAtomico.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace quorel {

namespace {

[[noreturn]] void FalhaDoSistema(int erro) {
  throw std::system_error(erro, std::system_category());
}

// Owns a file descriptor; the temporary file is removed unless the rename went through.
class TArquivoTemporario {
 public:
  TArquivoTemporario(const std::string& alvo, mode_t permissoes) {
    std::random_device aleatorio;
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
      FNome = alvo + ".tmp" + std::to_string(aleatorio());
      FDescritor = ::open(FNome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissoes);
      if (FDescritor >= 0 || errno != EEXIST) break;
    }
    if (FDescritor < 0) FalhaDoSistema(errno);
  }
  ~TArquivoTemporario() {
    if (FDescritor >= 0) ::close(FDescritor);
    if (!FNome.empty()) ::unlink(FNome.c_str());
  }
  TArquivoTemporario(const TArquivoTemporario&) = delete;
  TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;

  void Escrever(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(FDescritor, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        FalhaDoSistema(errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void SubstituirAlvo(const std::string& alvo) {
    if (::fsync(FDescritor) != 0) FalhaDoSistema(errno);
    const int fd = FDescritor;
    FDescritor = -1;
    if (::close(fd) != 0) FalhaDoSistema(errno);
    if (::rename(FNome.c_str(), alvo.c_str()) != 0) FalhaDoSistema(errno);
    FNome.clear();
  }

 private:
  std::string FNome;
  int FDescritor = -1;
};

}  // namespace

void GravarArquivoAtomico(const std::string& arquivo, std::string_view bytes, mode_t Permissoes) {
  struct stat info {};
  if (::stat(arquivo.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) FalhaDoSistema(EISDIR);
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) FalhaDoSistema(EACCES);
  }
  TArquivoTemporario temporario(arquivo, Permissoes);
  temporario.Escrever(bytes);
  temporario.SubstituirAlvo(arquivo);
}

}  // namespace quorel
