#pragma once
// What stands at a path a file is about to be written to, seen without following a link. Only a
// regular file may be replaced: renaming over a device node or a FIFO (as root) destroys it, and a
// link would send the bytes wherever it points.

#include <string>
#include <string_view>

namespace quorel {

enum class TTipoCaminho { tcAusente, tcArquivoComum, tcPasta, tcLink, tcDispositivo, tcFifo, tcSoquete };

// The kind of what is at the path (a link is never followed). A path that cannot be examined
// (missing, or a folder on the way that cannot be searched) counts as absent: creating the file
// there fails with the system's own reason. Never raises.
TTipoCaminho TipoDoCaminho(const std::string& caminho) noexcept;

// "uma pasta", "um link simbólico", "um dispositivo", "um FIFO", "um soquete"; empty for an
// absent path or a regular file.
std::string_view NomeTipoCaminho(TTipoCaminho t) noexcept;

// "é um FIFO, não um arquivo comum; nada foi alterado": why a destination that is not a regular file
// is refused, for the message of each writer. Empty when the path is free or a regular file. Raises
// only std::bad_alloc.
std::string DestinoRecusado(const std::string& caminho);

}  // namespace quorel
