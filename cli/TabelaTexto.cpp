#include "cli/TabelaTexto.h"

#include <algorithm>

namespace quorel::cli {

namespace {

std::size_t Largura(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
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
