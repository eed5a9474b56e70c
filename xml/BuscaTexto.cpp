/*
 * Finds a substring ignoring ASCII case, using std::search with a comparison that folds A-Z to
 * a-z.
 */
#include "xml/BuscaTexto.h"

#include <algorithm>

namespace quorel {

namespace {
constexpr char MinusculaAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::size_t AcharSemCaixa(std::string_view s, std::string_view sub, std::size_t inicio) {
  // Returns npos early when the needle cannot fit after inicio; an empty sub is found at inicio,
  // even at the end of s.
  if (inicio > s.size() || sub.size() > s.size() - inicio) return std::string_view::npos;
  const auto fim = s.end();
  const auto it = std::search(s.begin() + static_cast<std::ptrdiff_t>(inicio), fim, sub.begin(), sub.end(),
                              [](char a, char b) { return MinusculaAscii(a) == MinusculaAscii(b); });
  return it == fim && !sub.empty() ? std::string_view::npos : static_cast<std::size_t>(it - s.begin());
}

}  // namespace quorel
