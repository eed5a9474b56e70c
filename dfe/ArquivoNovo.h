#pragma once
// Creating a file that must not replace another: the name is claimed by the system in one step
// (O_CREAT | O_EXCL), so two threads or two processes never both get it, and a link planted under
// the name is never followed. The file is the user's alone (0600): a log holds every request and reply.

#include <string>
#include <string_view>

namespace quorel {

// Creates `arquivo` holding `bytes`, synced to disk (or handed to the TSincronizacaoAdiada alive, which
// syncs it before its Concluir returns). False, with nothing touched, when the name is taken (by
// a file, a folder or a link); raises std::system_error with the system's message on any other failure,
// leaving no partial file behind.
bool CriarArquivoNovo(const std::string& arquivo, std::string_view bytes);

}  // namespace quorel
