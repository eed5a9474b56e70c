/*
 * Turns off core dumps with two system calls, each with its own error message.
 */
#include "security/ProtecaoProcesso.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "xml/Excecoes.h"

namespace quorel {

void DesligarDespejoDeMemoria() {
  const rlimit nenhum{0, 0};
  // The limit comes first; when it is refused, PR_SET_DUMPABLE is never attempted.
  if (::setrlimit(RLIMIT_CORE, &nenhum) != 0)
    throw EZeltDFeException(std::string("Não foi possível desligar o core dump (RLIMIT_CORE): ") +
                            std::strerror(errno));
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
    throw EZeltDFeException(std::string("Não foi possível desligar o core dump (PR_SET_DUMPABLE): ") +
                            std::strerror(errno));
}

}  // namespace quorel
