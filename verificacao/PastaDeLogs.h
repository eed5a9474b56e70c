#pragma once
// Where a run writes its Logs: beside the executable when that folder can be written (a build tree,
// a portable copy), else under $XDG_DATA_HOME/quorel/ (default ~/.local/share/quorel/), because an
// installed program's folder is not writable by its users and the first saved request would fail.

#include <filesystem>
#include <string>

namespace quorel {

// Whether files can be created in the folder (created with its parents when missing). Never raises.
bool PastaGravavel(const std::filesystem::path& pasta);

// The Logs folder: Escolhida when given, else <program folder>/Logs when writable, else
// <XDG data>/quorel/Logs. Raises EVerificacao when the folder it settles on cannot be written.
std::filesystem::path PastaDeLogs(const std::string& Escolhida, const std::filesystem::path& PastaPrograma);

// $XDG_DATA_HOME/quorel, or ~/.local/share/quorel. Raises EZeltDFeException when there is no home
// (see PastaPessoal).
std::filesystem::path PastaDadosUsuario();

}  // namespace quorel
