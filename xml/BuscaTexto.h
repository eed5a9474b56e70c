#pragma once
// Byte-level text search helpers of the XML writer and reader. Letter case is folded for ASCII
// only, so positions found in a text are positions in that same text.

#include <cstddef>
#include <string_view>

namespace quorel {

// Position (0-based) of sub in s at or after inicio, ignoring ASCII letter case; npos when absent.
std::size_t AcharSemCaixa(std::string_view s, std::string_view sub, std::size_t inicio = 0);

}  // namespace quorel
