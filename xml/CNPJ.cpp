/*
 * Checks, computes and formats CNPJs of fourteen positions. DigitosVerificadoresCNPJ runs Digito11
 * over the base, then over the base plus the first digit. ErroCNPJ tests length, case and shape
 * before the digits, so its message names the first fault found.
 */
#include "xml/CNPJ.h"

#include <algorithm>
#include <array>

namespace quorel {

namespace {

bool Digito(char c) {
  return c >= '0' && c <= '9';
}

bool PosicaoCNPJ(char c) {
  return Digito(c) || (c >= 'A' && c <= 'Z');
}

bool LetraOuDigito(char c) {
  return PosicaoCNPJ(c) || (c >= 'a' && c <= 'z');
}

// Modulus 11 over the positions' values (ASCII code - 48), the weights aligned to the right.
char Digito11(std::string_view posicoes) {
  static constexpr std::array<int, 13> kPesos = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int soma = 0;
  // Right-aligns the weights: 12 positions start at weight 5, 13 at weight 6, and callers pass
  // only those lengths. For 12ABC34501DE the sum is 459, 459 % 11 = 8, so the digit is 3.
  const std::size_t deslocamento = kPesos.size() - posicoes.size();
  for (std::size_t i = 0; i < posicoes.size(); ++i) soma += (posicoes[i] - '0') * kPesos[deslocamento + i];
  const int resto = soma % 11;
  return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

}  // namespace

std::string CaracteresCNPJ(std::string_view s) {
  std::string r;
  std::ranges::copy_if(s, std::back_inserter(r), LetraOuDigito);
  return r;
}

bool FormaCNPJ(std::string_view s) {
  return s.size() == 14 && std::ranges::all_of(s.substr(0, 12), PosicaoCNPJ) && Digito(s[12]) &&
         Digito(s[13]);
}

std::string DigitosVerificadoresCNPJ(std::string_view base) {
  if (base.size() != 12 || !std::ranges::all_of(base, PosicaoCNPJ)) return {};
  std::string r(base);
  r += Digito11(r);
  r += Digito11(r);
  return r.substr(12);
}

std::string ErroCNPJ(std::string_view cnpj) {
  if (cnpj.size() != 14) return "CNPJ deve ter 14 posições";
  if (std::ranges::any_of(cnpj, [](char c) { return c >= 'a' && c <= 'z'; }))
    return "CNPJ com letra minúscula (use maiúsculas)";
  if (!FormaCNPJ(cnpj)) return "CNPJ com caractere inválido";
  // All zeros passes the check digits (a sum of 0 makes both 0), hence the explicit refusal.
  if (cnpj == "00000000000000") return "CNPJ zerado";
  if (DigitosVerificadoresCNPJ(cnpj.substr(0, 12)) != cnpj.substr(12)) return "Dígito verificador inválido";
  return {};
}

// Formats any fourteen letters or digits without validating them, lower case included.
std::string FormatarCNPJ(std::string_view s) {
  const std::string c = CaracteresCNPJ(s);
  if (c.size() != 14) return std::string(s);
  return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) + "-" +
         c.substr(12, 2);
}

}  // namespace quorel
