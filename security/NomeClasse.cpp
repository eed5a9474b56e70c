#include "security/NomeClasse.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace quorel {

std::string NomeClasse(const std::type_info& tipo) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> nome(
      abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &status), &std::free);
  std::string completo = (status == 0 && nome) ? nome.get() : tipo.name();
  // Template arguments may contain "::" too; the class's own name follows the last one outside them.
  int profundidade = 0;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < completo.size(); ++i) {
    const char c = completo[i];
    if (c == '<') {
      ++profundidade;
    } else if (c == '>') {
      --profundidade;
    } else if (profundidade == 0 && c == ':' && i + 1 < completo.size() && completo[i + 1] == ':') {
      inicio = i + 2;
      ++i;
    }
  }
  return completo.substr(inicio);
}

}  // namespace quorel
