#pragma once
// A fresh folder under the system's temp folder, removed with everything in it.

#include <filesystem>
#include <random>
#include <string>

namespace quorel::teste {

class TPastaTemporaria {
 public:
  TPastaTemporaria() {
    // Letters only: folder tests look for digits (month and day folders) in the whole path.
    std::random_device aleatorio;
    std::string nome = "quorel-dfe-";
    for (int i = 0; i < 12; ++i) nome += static_cast<char>('a' + aleatorio() % 26);
    FCaminho = std::filesystem::temp_directory_path() / nome;
    std::filesystem::create_directories(FCaminho);
  }
  ~TPastaTemporaria() {
    std::error_code ignorado;
    std::filesystem::permissions(FCaminho, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignorado);
    std::filesystem::remove_all(FCaminho, ignorado);
  }
  TPastaTemporaria(const TPastaTemporaria&) = delete;
  TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;

  // The folder with a trailing "/".
  std::string Texto() const { return FCaminho.string() + "/"; }
  const std::filesystem::path& Caminho() const { return FCaminho; }

 private:
  std::filesystem::path FCaminho;
};

}  // namespace quorel::teste
