#pragma once
// Where the certificate password (or token PIN) comes from: a file, an environment variable or a
// prompt on the terminal without echo. Never from the command line itself, where other users of
// the machine could read it.

#include <optional>
#include <string>
#include <string_view>

#include "security/TextoSecreto.h"

namespace quorel::cli {

// The first line of the file, without its line break and without a UTF-8 byte-order mark before it.
// Raises EArgumento when it cannot be read.
TTextoSecreto SenhaDeArquivo(const std::string& arquivo);
// The variable's value (SegredoDoAmbiente). Raises EArgumento when it is not set.
TTextoSecreto SenhaDeVariavel(const std::string& nome);
// Asks on the controlling terminal with echo off; nullopt when there is no terminal.
std::optional<TTextoSecreto> PerguntarSenha(const std::string& pergunta);

// A secret a --config file gave (`senha`, `proxy-senha`), kept scrambled for the rest of the run; the
// caller wipes its own copy. Never raises but for memory.
void GuardarSegredoConfigurado(const std::string& chave, std::string_view valor);
// nullopt when the file gave none. Never raises but for memory.
std::optional<TTextoSecreto> SegredoConfigurado(const std::string& chave);

// The file of a credential systemd handed the service (LoadCredential=nome:...):
// $CREDENTIALS_DIRECTORY/nome when that variable is set and the file is there; empty otherwise.
// Never raises but for memory.
std::string ArquivoDeCredencial(const std::string& nome);
// The credentials quorel-status looks for: the PFX, its password (or the token's PIN) and the proxy's.
inline constexpr const char* kCredencialPFX = "quorel.pfx";
inline constexpr const char* kCredencialSenha = "quorel.senha";
inline constexpr const char* kCredencialSenhaProxy = "quorel.proxy-senha";

// A secret given in an environment variable, taken out of the environment on the first read: its
// bytes wiped where they lie (so /proc/PID/environ no longer shows them) and the variable unset, so
// no child process inherits it. Later reads in the process get the same value, kept scrambled
// meanwhile. nullopt when the variable was never set. Never raises but for memory.
std::optional<TTextoSecreto> SegredoDoAmbiente(const std::string& nome);

}  // namespace quorel::cli
