/*
 * Builds the version text: the program name with the build-supplied release, then each ";
 * "-separated entry of the library string on its own line.
 */
#include "verificacao/VersaoQuorel.h"

#include <algorithm>

#include "security/VersoesBibliotecas.h"

#ifndef QUOREL_VERSAO
#error "QUOREL_VERSAO must come from the build (the project version)"
#endif

namespace quorel {

std::string VersaoDoProjeto() {
  return QUOREL_VERSAO;
}

std::string TextoVersao(std::string_view programa) {
  std::string t(programa);
  t += " " + VersaoDoProjeto() + "\n";
  // One line per library.
  const std::string bibliotecas = VersoesBibliotecas();
  // "A 1; B 2" gives "A 1\n" and "B 2\n", then ini passes the size and the loop stops. An empty
  // string still yields one empty line.
  for (std::size_t ini = 0; ini <= bibliotecas.size();) {
    const std::size_t fim = std::min(bibliotecas.find("; ", ini), bibliotecas.size());
    t += bibliotecas.substr(ini, fim - ini) + "\n";
    ini = fim + 2;
  }
  return t;
}

}  // namespace quorel
