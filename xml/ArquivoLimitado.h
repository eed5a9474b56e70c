#pragma once
// Reading a whole local file with a bound. A path a user gives may name a device, a pipe, a folder or
// a file far larger than anything meant for the purpose: such a file is refused with one line before
// it is read, and nothing is ever read past the bound.

#include <cstddef>
#include <string>
#include <string_view>

#include "xml/Excecoes.h"

namespace quorel {

// Bounds of the files the system reads whole.
inline constexpr std::size_t kLimitePFX = std::size_t{4} << 20;           // a PFX holds a few KB
inline constexpr std::size_t kLimiteArquivoSenha = std::size_t{4} << 10;  // one line
inline constexpr std::size_t kLimiteTexto = std::size_t{32} << 20;        // services INI, settings, XML

// A file refused for what it is (not a regular file, over its bound), not for an error reading it.
class EArquivoRecusado : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

// The file's bytes. `oQue` names the file in the message ("Arquivo de senha"). Raises
// EArquivoRecusado ("<oQue> recusado (não é um arquivo comum): <caminho>" or "<oQue> recusado
// (maior que 4 KB): <caminho>") and std::system_error with errno when the file cannot be opened or
// read. Never blocks opening a pipe and never reads more than limite + 1 bytes.
std::string LerArquivoLimitado(const std::string& caminho, std::size_t limite, std::string_view oQue);

// "4 KB", "32 MB".
std::string TextoDoLimite(std::size_t limite);

}  // namespace quorel
