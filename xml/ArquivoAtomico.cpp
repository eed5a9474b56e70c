/*
 * Writes a file by creating a uniquely named temporary beside it, then writing, syncing, closing
 * and renaming it over the target, so the target holds either the old content or the new.
 * Abandoned temporaries are swept before a new one is made. The temporary deletes its file on
 * destruction unless the rename went through.
 */
#include "xml/ArquivoAtomico.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include "xml/TipoCaminho.h"

namespace quorel {

namespace {

constexpr std::string_view kSufixoTemporario = ".tmp";

[[noreturn]] void FalhaDoSistema(int erro) {
  throw std::system_error(erro, std::system_category());
}

// Owns a file descriptor; the temporary file is removed unless the rename went through.
class TArquivoTemporario {
 public:
  TArquivoTemporario(const std::string& alvo, mode_t permissoes) {
    std::random_device aleatorio;
    // O_EXCL makes an existing name fail with EEXIST, and only that error gets another of the 16
    // random names. Any other error raises at once.
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
      FNome = alvo + std::string(kSufixoTemporario) + std::to_string(aleatorio());
      FDescritor = ::open(FNome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissoes);
      if (FDescritor >= 0 || errno != EEXIST) break;
    }
    if (FDescritor < 0) FalhaDoSistema(errno);
  }
  // Runs when any step throws: it closes the descriptor and removes the half-written temporary.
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
        // An interrupted write is retried, and a short write loops on the bytes left.
        if (errno == EINTR) continue;
        FalhaDoSistema(errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void SubstituirAlvo(const std::string& alvo) {
    // The data is synced before the rename so the name never points at unwritten content.
    if (::fsync(FDescritor) != 0) FalhaDoSistema(errno);
    const int fd = FDescritor;
    // Cleared before close, so a failing close is not repeated by the destructor.
    FDescritor = -1;
    if (::close(fd) != 0) FalhaDoSistema(errno);
    if (::rename(FNome.c_str(), alvo.c_str()) != 0) FalhaDoSistema(errno);
    // After the rename nothing is left for the destructor to unlink.
    FNome.clear();
  }

 private:
  std::string FNome;
  int FDescritor = -1;
};

bool SoDigitos(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removes this user's temporaries of the target ("<nome>.tmp<digits>", regular files) that no writer
// can still be using. Best effort: what cannot be read or removed stays.
void LimparTemporariosAbandonados(const std::string& alvo) {
  const std::filesystem::path caminho(alvo);
  const std::string prefixo = caminho.filename().string() + std::string(kSufixoTemporario);
  const auto limite = std::chrono::system_clock::now() - kIdadeTemporarioAbandonado;
  std::error_code e;
  for (std::filesystem::directory_iterator i(caminho.has_parent_path() ? caminho.parent_path() : ".", e), fim;
       !e && i != fim; i.increment(e)) {
    const std::string nome = i->path().filename().string();
    // The suffix has to be all digits, as to_string of the random number produces.
    if (!nome.starts_with(prefixo) || !SoDigitos(std::string_view(nome).substr(prefixo.size()))) continue;
    struct stat info {};
    // lstat does not follow links. Only regular files owned by the effective user and older than
    // kIdadeTemporarioAbandonado are removed.
    if (::lstat(i->path().c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec) < limite)
      ::unlink(i->path().c_str());
  }
}

}  // namespace

void GravarArquivoAtomico(const std::string& arquivo, std::string_view bytes, mode_t Permissoes) {
  if (const std::string recusa = DestinoRecusado(arquivo); !recusa.empty())
    throw EArquivoRecusado("o destino " + recusa);
  struct stat info {};
  // An existing target with no write bit at all is refused with EACCES, even though the rename
  // could replace it.
  if (::stat(arquivo.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    FalhaDoSistema(EACCES);
  LimparTemporariosAbandonados(arquivo);
  TArquivoTemporario temporario(arquivo, Permissoes);
  temporario.Escrever(bytes);
  temporario.SubstituirAlvo(arquivo);
}

}  // namespace quorel
