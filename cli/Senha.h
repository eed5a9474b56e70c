#pragma once
// Where the certificate password (or token PIN) comes from: a file, an environment variable or a
// prompt on the terminal without echo. Never from the command line itself, where other users of
// the machine could read it.

#include <optional>
#include <string>

namespace quorel::cli {

// The first line of the file, without its line break and without a UTF-8 byte-order mark before it.
// Raises EArgumento when it cannot be read.
std::string SenhaDeArquivo(const std::string& arquivo);
// The variable's value. Raises EArgumento when it is not set.
std::string SenhaDeVariavel(const std::string& nome);
// Asks on the controlling terminal with echo off; empty when there is no terminal.
std::optional<std::string> PerguntarSenha(const std::string& pergunta);

}  // namespace quorel::cli
