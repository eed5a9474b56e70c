#pragma once
// A fresh folder under the system's temporary one for one test, removed when the test ends.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace quorel::teste {

class TPastaTemporaria {
 public:
  explicit TPastaTemporaria(const std::string& nome)
      : FCaminho(std::filesystem::temp_directory_path() /
                 ("quorel-" + nome + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(FCaminho);
    std::filesystem::create_directories(FCaminho);
  }
  ~TPastaTemporaria() {
    std::error_code e;
    std::filesystem::remove_all(FCaminho, e);
  }
  TPastaTemporaria(const TPastaTemporaria&) = delete;
  TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;

  const std::filesystem::path& Caminho() const { return FCaminho; }
  std::filesystem::path operator/(const std::string& nome) const { return FCaminho / nome; }

 private:
  std::filesystem::path FCaminho;
};

}  // namespace quorel::teste
