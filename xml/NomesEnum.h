#pragma once
// The machine names of an enumeration, one per value in declaration order: the only place an enum
// becomes text or text becomes an enum (SQL, JSON, CSV, metrics, options). Lookups are exact.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quorel {

template <class E, std::size_t N>
class TNomesEnum {
 public:
  constexpr explicit TNomesEnum(std::array<std::string_view, N> nomes) : FNomes(nomes) {}

  // The name of a value; raises std::out_of_range for a value past the table.
  constexpr std::string_view operator()(E e) const { return FNomes.at(static_cast<std::size_t>(e)); }
  // The value a name stands for; empty when none does. Never raises.
  constexpr std::optional<E> Valor(std::string_view nome) const noexcept {
    for (std::size_t i = 0; i < N; ++i) {
      if (FNomes[i] == nome) return static_cast<E>(i);
    }
    return std::nullopt;
  }
  static constexpr std::size_t Tamanho() { return N; }

 private:
  std::array<std::string_view, N> FNomes;
};

}  // namespace quorel
