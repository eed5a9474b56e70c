/*
 * Makes a uniquely named folder by trying random names until mkdir creates one, and removes the
 * folder with its contents on destruction.
 */
#include "tests/support/PastaTemporaria.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

namespace quorel::teste {

TPastaTemporaria::TPastaTemporaria() {
  std::random_device aleatorio;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // mkdir fails on a name already taken, so two tests never share a folder.
  for (int tentativa = 0; tentativa < 100; ++tentativa) {
    std::string nome = "quorel-teste-";
    // Twelve letters out of 26 give 26^12 possible names, and random_device draws each letter.
    for (int i = 0; i < 12; ++i) nome += static_cast<char>('a' + aleatorio() % 26);
    const std::filesystem::path p = base / nome;
    // Mode 0700 lets only the owner enter the folder.
    if (mkdir(p.c_str(), 0700) == 0) {
      FCaminho = p;
      return;
    }
    // Only a taken name is retried. Any other error, such as no space or no permission, stops at
    // once with the system's text.
    if (errno != EEXIST) throw std::runtime_error("mkdir " + p.string() + ": " + std::strerror(errno));
  }
  throw std::runtime_error("nenhuma pasta temporária livre em " + base.string());
}

TPastaTemporaria::~TPastaTemporaria() {
  std::error_code ignorado;
  // Errors go to `ignorado`, so the destructor never throws. The owner's permissions are added
  // back to the folder first so that remove_all can list and delete its contents.
  std::filesystem::permissions(FCaminho, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignorado);
  std::filesystem::remove_all(FCaminho, ignorado);
}

}  // namespace quorel::teste
