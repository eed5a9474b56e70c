#pragma once
// The CNPJ in both of its forms: fourteen digits, or the alphanumeric one in production since July
// 2026 (twelve positions of upper-case letters or digits, then two check digits). Letters are never
// dropped: a filter that kept digits only turned 12ABC34501DE35 into 123450135.

#include <string>
#include <string_view>

namespace quorel {

// The letters and digits of a CNPJ as typed or printed (mask characters, blanks and any other
// punctuation dropped); letter case is kept so that a lower-case CNPJ still fails validation.
// Never raises.
std::string CaracteresCNPJ(std::string_view s);

// Whether s has the shape of a CNPJ: fourteen positions of [0-9A-Z], the last two digits. Check
// digits are not looked at. Never raises.
bool FormaCNPJ(std::string_view s);

// The two check digits of a twelve-position base ("12ABC34501DE" gives "35"): each position is worth
// its ASCII code minus 48, weights 2 to 9 from the right, modulus 11. Empty when the base is not
// twelve positions of [0-9A-Z]. Never raises.
std::string DigitosVerificadoresCNPJ(std::string_view base);

// Why s (without mask) is no valid CNPJ, in Portuguese; empty when it is one. All zeros is refused.
// Never raises.
std::string ErroCNPJ(std::string_view cnpj);
inline bool ValidarCNPJ(std::string_view cnpj) {
  return ErroCNPJ(cnpj).empty();
}

// "12.345.678/0001-95", "12.ABC.345/01DE-35": the display form of a text whose letters and digits
// are fourteen; any other text comes back unchanged. Never raises.
std::string FormatarCNPJ(std::string_view s);

}  // namespace quorel
