#pragma once
// The loosely typed value the writer takes and the reader gives back: a text, an integer, a
// floating-point number or a date-time, converted on demand the way document code expects.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "xml/DataHora.h"

namespace quorel {

class TVariante {
 public:
  using Valor = std::variant<std::string, std::int64_t, double, TDataHora>;

  TVariante() = default;  // the empty text
  TVariante(std::string s) : FValor(std::move(s)) {}
  TVariante(std::string_view s) : FValor(std::string(s)) {}
  TVariante(const char* s) : FValor(std::string(s)) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) TVariante(T i)
      : FValor(static_cast<std::int64_t>(i)) {}
  TVariante(double d) : FValor(d) {}
  TVariante(TDataHora t) : FValor(t) {}

  const Valor& Conteudo() const { return FValor; }
  bool EhTexto() const { return std::holds_alternative<std::string>(FValor); }

  // Text form: texts as they are, numbers in decimal with "." (15 significant digits), dates as
  // DD/MM/YYYY plus " hh:nn:ss" when there is a time.
  std::string ComoTexto() const;
  // 32-bit integer; 0 when the value does not convert (texts are trimmed, decimals rounded).
  std::int32_t ComoInteiro() const;
  // Floating-point number; 0 when the value does not convert (texts accept "." or ",").
  double ComoReal() const;
  // Raises EConversao when a text is not a date, a time or a date-time.
  TDataHora ComoDataHora() const;

  friend bool operator==(const TVariante&, const TVariante&) = default;

 private:
  Valor FValor;
};

// x with 15 significant digits, "." as decimal character: shortest form, never an exponent when
// fixed is set ("0.00001"), otherwise the general form of the text value ("1e+20").
std::string RealComoTexto(double x, bool fixo);

}  // namespace quorel
