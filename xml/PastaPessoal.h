#pragma once
// The user's home folder, base of the per-user folders (logs, certificate store, settings).

#include <filesystem>

namespace quorel {

// $HOME when set to an absolute path, else the account's home from the password database. Raises
// EZeltDFeException when neither gives one: falling back to a shared folder (the temporary one, the
// current one) would let another local user plant files where this user's logs and keys go.
std::filesystem::path PastaPessoal();

}  // namespace quorel
