#pragma once
// Replacing a file whole: the bytes go to a new temporary file of a unique name in the same folder
// (created exclusively, so a link planted there is never followed), are flushed to disk, and the
// file is then renamed over the target, so a crash or a full disk never leaves a truncated file.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quorel {

// Raises std::system_error with the system's message when the file cannot be written; a target
// without write permission counts as read-only and is refused, as the file would be elsewhere.
// Permissoes: the new file's mode, less the umask (0600 for a file that holds a key).
void GravarArquivoAtomico(const std::string& arquivo, std::string_view bytes, mode_t Permissoes = 0666);

}  // namespace quorel
