#pragma once
// Where quorel-status writes its Logs: beside the executable when that folder can be written (a
// build tree, a portable copy), else under $XDG_DATA_HOME/quorel/ (default ~/.local/share/quorel/),
// because an installed program's folder is not writable by its users and the first saved request
// would fail. Schemas are read beside the executable, else from the install's share/quorel/Schemas.

#include <filesystem>
#include <string>

namespace quorel::cli {

// Whether files can be created in the folder (created with its parents when missing).
bool PastaGravavel(const std::filesystem::path& pasta);

// The Logs folder: Escolhida when given (raises EArgumento when it cannot be written), else
// <program folder>/Logs when writable, else <XDG data>/quorel/Logs.
std::filesystem::path PastaDeLogs(const std::string& Escolhida, const std::filesystem::path& PastaPrograma);

// $XDG_DATA_HOME/quorel, or ~/.local/share/quorel.
std::filesystem::path PastaDadosUsuario();

}  // namespace quorel::cli
