#pragma once
// Texts compiled into the program from resources/ (service address tables, window style).

#include <optional>
#include <string_view>

namespace quorel {

// The embedded resource of that name, matched without regard to letter case
// ("ZeltNFeServicos" finds ZELTNFESERVICOS); nullopt when there is none.
std::optional<std::string_view> AcharRecurso(std::string_view nome);

}  // namespace quorel
