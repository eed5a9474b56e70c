#pragma once
// Byte-level text search helpers of the XML writer and reader. Letter case is folded for ASCII
// only, so positions found in a text are positions in that same text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorel {

// Position (0-based) of sub in s at or after inicio, ignoring ASCII letter case; npos when absent.
std::size_t AcharSemCaixa(std::string_view s, std::string_view sub, std::size_t inicio = 0);
// Lines split at CR LF, CR or LF; a line break at the very end does not open another line.
std::vector<std::string> Linhas(std::string_view s);
// Each line followed by CR LF.
std::string JuntarLinhas(const std::vector<std::string>& linhas);

}  // namespace quorel
