#include "cli/TabelaTexto.h"

#include <algorithm>

#include "xml/Texto.h"

namespace quorel::cli {

namespace {

// Columns are as wide as their longest text in characters, not bytes (names carry accents).
std::size_t Largura(const std::string& s) {
  return ContarCaracteres(s);
}

}  // namespace

std::string TabelaAlinhada(const std::vector<std::vector<std::string>>& linhas) {
  std::vector<std::size_t> larguras;
  for (const auto& l : linhas) {
    if (larguras.size() < l.size()) larguras.resize(l.size(), 0);
    for (std::size_t i = 0; i < l.size(); ++i) larguras[i] = std::max(larguras[i], Largura(l[i]));
  }
  std::string t;
  for (const auto& l : linhas) {
    std::string linha;
    for (std::size_t i = 0; i < l.size(); ++i) {
      linha += l[i];
      if (i + 1 < l.size()) linha += std::string(larguras[i] - Largura(l[i]) + 2, ' ');
    }
    while (!linha.empty() && linha.back() == ' ') linha.pop_back();
    t += linha + "\n";
  }
  return t;
}

}  // namespace quorel::cli
