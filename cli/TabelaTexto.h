#pragma once
// Plain-text tables of the command line: columns as wide as their longest text in characters (names
// carry accents), two blanks between columns, no trailing blanks.

#include <string>
#include <vector>

namespace quorel::cli {

// The first row is the header. Texts must already be safe to show (TextoVisivel). Never raises but
// std::bad_alloc.
std::string TabelaAlinhada(const std::vector<std::vector<std::string>>& linhas);

}  // namespace quorel::cli
