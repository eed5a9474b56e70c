#include "dfe/ArquivoNovo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "dfe/SincronizacaoAdiada.h"

namespace quorel {

namespace {

// Owns the new file's descriptor; the file is removed unless every byte reached it.
class TArquivoCriado {
 public:
  explicit TArquivoCriado(const std::string& nome) : FNome(nome) {
    FDescritor = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  ~TArquivoCriado() {
    if (FDescritor < 0) return;
    ::close(FDescritor);
    if (!FCompleto) ::unlink(FNome.c_str());
  }
  TArquivoCriado(const TArquivoCriado&) = delete;
  TArquivoCriado& operator=(const TArquivoCriado&) = delete;

  bool Aberto() const { return FDescritor >= 0; }

  void Escrever(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(FDescritor, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::system_category(), FNome);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    const int fd = FDescritor;
    // On disk before the run reports success: synced off the call's path when the front end
    // asked for it, else here, before the call goes on, as the files replaced whole are.
    if (TSincronizacaoAdiada::Entregar(fd, FNome)) {
      FDescritor = -1;
      FCompleto = true;
      return;
    }
    if (::fsync(fd) != 0) throw std::system_error(errno, std::system_category(), FNome);
    FDescritor = -1;
    if (::close(fd) != 0) {
      const int erro = errno;
      ::unlink(FNome.c_str());
      throw std::system_error(erro, std::system_category(), FNome);
    }
    FCompleto = true;
  }

 private:
  std::string FNome;
  int FDescritor = -1;
  bool FCompleto = false;
};

}  // namespace

bool CriarArquivoNovo(const std::string& arquivo, std::string_view bytes) {
  TArquivoCriado f(arquivo);
  if (!f.Aberto()) {
    if (errno == EEXIST) return false;
    throw std::system_error(errno, std::system_category(), arquivo);
  }
  f.Escrever(bytes);
  return true;
}

}  // namespace quorel
