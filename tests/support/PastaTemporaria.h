#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the object
// dies (its owner's permissions given back first, for tests that take them away). The name has
// letters only: folder tests look for digits (month and day folders) in the whole path.

#include <filesystem>
#include <string>

namespace quorel::teste {

class TPastaTemporaria {
 public:
  // Raises std::runtime_error when no folder can be made.
  TPastaTemporaria();
  ~TPastaTemporaria();
  TPastaTemporaria(const TPastaTemporaria&) = delete;
  TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;

  const std::filesystem::path& Caminho() const { return FCaminho; }
  // The path of `nome` inside the folder.
  std::string Arquivo(const std::string& nome) const { return (FCaminho / nome).string(); }
  // The folder with a trailing "/".
  std::string Texto() const { return FCaminho.string() + "/"; }

 private:
  std::filesystem::path FCaminho;
};

}  // namespace quorel::teste
