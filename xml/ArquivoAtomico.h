#pragma once
// Replacing a file whole: the bytes go to a new temporary file of a unique name in the same folder
// (created exclusively, so a link planted there is never followed), are flushed to disk, and the
// file is then renamed over the target, so a crash or a full disk never leaves a truncated file.
// Only a regular file is ever replaced: a folder, a symbolic link, a device, a FIFO or a socket at
// the target is refused and left as it is.
//
// A writer killed between creating its temporary ("<alvo>.tmp<digits>") and the rename leaves it
// behind; each write removes those of this user older than kIdadeTemporarioAbandonado (a younger one
// may be another writer's, still under way).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "xml/ArquivoLimitado.h"

namespace quorel {

inline constexpr std::chrono::minutes kIdadeTemporarioAbandonado{1};

// Raises EArquivoRecusado ("o destino é um FIFO, não um arquivo comum; nada foi alterado") for a
// target that is not a regular file, and std::system_error with the system's message when the file
// cannot be written; a target without write permission counts as read-only and is refused, as the
// file would be elsewhere. Permissoes: the new file's mode, less the umask (0600 for a file that
// holds a key).
void GravarArquivoAtomico(const std::string& arquivo, std::string_view bytes, mode_t Permissoes = 0666);

}  // namespace quorel
