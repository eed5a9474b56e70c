#pragma once
// Quorel's own folders and files belong to the user alone (folders 0700, files 0600, whatever the
// umask): the history holds certificate serials and endpoints, the logs every request and reply. A
// folder or file an earlier release made under a looser umask is tightened when it is next used.

#include <filesystem>
#include <system_error>

namespace quorel {

// Creates the folder and each missing parent with mode 0700 (an existing one is left as it is).
// Returns the error that stopped it; never raises but for memory.
std::error_code CriarPastaPrivada(const std::filesystem::path& pasta);

// Takes the group's and others' permissions away from a folder or file this user owns; a link is
// never followed, and anything else (missing, another user's) is left alone. Never raises.
void RestringirAoDono(const std::filesystem::path& caminho) noexcept;

}  // namespace quorel
