/*
 * Finds the user's home folder from HOME, or else from the password-database entry of the real
 * user id; either way the path must be absolute.
 */
#include "xml/PastaPessoal.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xml/Excecoes.h"

namespace quorel {

std::filesystem::path PastaPessoal() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  // sysconf may give -1 when no limit is known, hence the 16 KiB fallback. On ERANGE the buffer
  // doubles while it is under 1 MiB, after which the error is reported.
  long tamanho = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(static_cast<std::size_t>(tamanho > 0 ? tamanho : 16384));
  passwd pw{};
  passwd* achado = nullptr;
  int erro = 0;
  while ((erro = ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &achado)) == ERANGE &&
         buf.size() < (std::size_t{1} << 20))
    buf.resize(buf.size() * 2);
  if (erro == 0 && achado && achado->pw_dir && *achado->pw_dir == '/') return achado->pw_dir;
  throw EZeltDFeException("Pasta pessoal do usuário desconhecida (HOME não definida e usuário " +
                          std::to_string(::getuid()) + " sem pasta no cadastro de contas" +
                          (erro != 0 ? std::string(": ") + std::strerror(erro) : std::string()) +
                          "): defina HOME");
}

}  // namespace quorel
