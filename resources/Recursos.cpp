/*
 * Looks up the resources compiled into the program by name, ignoring letter case, and returns a
 * view of the embedded bytes.
 */
#include "resources/Recursos.h"

#include "resources/RecursosEmbutidos.h"

#include <algorithm>

namespace quorel {

namespace {

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  // Only ASCII a to z are folded; every other byte must match exactly.
  const auto dobrar = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  return std::ranges::equal(a, b, {}, dobrar, dobrar);
}

}  // namespace

std::optional<std::string_view> AcharRecurso(std::string_view nome) {
  for (const auto& r : recursos::RecursosEmbutidos()) {
    if (IguaisSemCaixa(r.nome, nome))
      return std::string_view(reinterpret_cast<const char*>(r.dados), r.tamanho);
  }
  return std::nullopt;
}

}  // namespace quorel
