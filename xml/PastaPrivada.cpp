#include "xml/PastaPrivada.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "xml/Descritor.h"

namespace quorel {

namespace fs = std::filesystem;

std::error_code CriarPastaPrivada(const fs::path& pasta) {
  // Parents first: mkdir makes one level at a time, with the mode given to each.
  std::vector<fs::path> faltam;
  std::error_code e;
  for (fs::path p = pasta; !p.empty() && !fs::exists(p, e); p = p.parent_path()) {
    faltam.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto i = faltam.rbegin(); i != faltam.rend(); ++i) {
    if (::mkdir(i->c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::system_category()};
  }
  if (!fs::is_directory(pasta, e)) return e ? e : std::make_error_code(std::errc::not_a_directory);
  return {};
}

void RestringirAoDono(const fs::path& caminho) noexcept {
  const auto proprio = [](const struct stat& i) {
    return i.st_uid == ::geteuid() && (S_ISDIR(i.st_mode) || S_ISREG(i.st_mode));
  };
  // Looked at before opening (a device is never opened), and again through the descriptor, so what
  // is changed is what was looked at.
  struct stat info {};
  if (::lstat(caminho.c_str(), &info) != 0 || !proprio(info) || (info.st_mode & 077) == 0) return;
  const TDescritor f(::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (f.Fd() < 0 || ::fstat(f.Fd(), &info) != 0 || !proprio(info)) return;
  // Best effort: a file that cannot be tightened is still used, as it was before.
  static_cast<void>(::fchmod(f.Fd(), info.st_mode & 0700));
}

}  // namespace quorel
