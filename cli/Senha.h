#pragma once
// Where the certificate password (or token PIN) comes from: a file, an environment variable or a
// prompt on the terminal without echo. Never from the command line itself, where other users of
// the machine could read it.

#include <optional>
#include <string>

#include "security/TextoSecreto.h"

namespace quorel::cli {

// The first line of the file, without its line break and without a UTF-8 byte-order mark before it.
// Raises EArgumento when it cannot be read.
TTextoSecreto SenhaDeArquivo(const std::string& arquivo);
// The variable's value (SegredoDoAmbiente). Raises EArgumento when it is not set.
TTextoSecreto SenhaDeVariavel(const std::string& nome);
// Asks on the controlling terminal with echo off; nullopt when there is no terminal.
std::optional<TTextoSecreto> PerguntarSenha(const std::string& pergunta);

// A secret given in an environment variable, taken out of the environment on the first read: its
// bytes wiped where they lie (so /proc/PID/environ no longer shows them) and the variable unset, so
// no child process inherits it. Later reads in the process get the same value, kept scrambled
// meanwhile. nullopt when the variable was never set. Never raises but for memory.
std::optional<TTextoSecreto> SegredoDoAmbiente(const std::string& nome);

}  // namespace quorel::cli
