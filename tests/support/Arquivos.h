#pragma once
// Whole files read and written by tests, bytes as they are.

#include <filesystem>
#include <string>

namespace quorel::teste {

// The file's bytes; empty when it cannot be read.
std::string LerArquivo(const std::filesystem::path& p);
// Replaces the file with `conteudo`; raises std::runtime_error when it cannot be written.
void GravarArquivo(const std::filesystem::path& p, const std::string& conteudo);

}  // namespace quorel::teste
