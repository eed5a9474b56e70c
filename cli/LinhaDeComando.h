#pragma once
// The command line of quorel-status: the table of its commands and the one reading of argv. A command
// is a class with its own options (cli/Comando.h); adding one is adding a row to the table.

#include <memory>

#include "cli/Comando.h"

namespace quorel::cli {

// Reads argv and gives the command it chose, its options read and checked (TComando::Concluir).
// Prints --help/--version itself and then gives null. An option of the program given before a
// command word counts for the command when the command has an option of that name and was not given
// it after the word. Raises EArgumento with one Portuguese line, CLI11's own complaints included.
std::unique_ptr<TComando> LerComando(int argc, const char* const* argv);

}  // namespace quorel::cli
