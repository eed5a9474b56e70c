#pragma once
// Where a run writes its Logs: beside the executable when it runs from a build tree or a portable copy
// (its Schemas beside it) and that folder can be written, else under $XDG_DATA_HOME/quorel/ (default
// ~/.local/share/quorel/). An installed program never writes beside itself in /usr/bin, not even when
// run by root, who could.

#include <filesystem>
#include <string>

namespace quorel {

// Whether files can be created in the folder (created with its missing parents, 0700, when missing).
// Never raises.
bool PastaGravavel(const std::filesystem::path& pasta);

// The Logs folder: Escolhida when given, else <program folder>/Logs when that folder holds Schemas
// and is writable, else <XDG data>/quorel/Logs; those two are kept to the user alone (0700). Raises
// EVerificacao when the folder it settles on cannot be written.
std::filesystem::path PastaDeLogs(const std::string& Escolhida, const std::filesystem::path& PastaPrograma);

// $XDG_DATA_HOME/quorel, or ~/.local/share/quorel. Raises EZeltDFeException when there is no home
// (see PastaPessoal).
std::filesystem::path PastaDadosUsuario();

}  // namespace quorel
