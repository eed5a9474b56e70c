#pragma once
// Replacing a file whole: the bytes go to a temporary file in the same folder, which is then renamed
// over the target, so a crash or a full disk never leaves a truncated file behind.

#include <string>
#include <string_view>

namespace quorel {

// Raises std::system_error with the system's message when the file cannot be written; a target
// without write permission counts as read-only and is refused, as the file would be elsewhere.
void GravarArquivoAtomico(const std::string& arquivo, std::string_view bytes);

}  // namespace quorel
