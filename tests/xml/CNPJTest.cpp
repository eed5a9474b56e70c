// The CNPJ check, numeric and alphanumeric, with the rows of the joint technical note's worked example.
#include "xml/CNPJ.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

TEST(CNPJ, CheckDigitsOfNumericAndAlphanumericBases) {
  struct Caso {
    const char* base;
    const char* dv;
  };
  const Caso casos[] = {
      {"12ABC34501DE", "35"},  // the note's worked example: sums 459 and 424
      {"112223330001", "81"},  // numeric CNPJs keep the digits they always had
      {"000000000001", "91"}, {"123456780001", "95"}, {"A1B2C3D40001", "93"},
      {"12abc34501de", ""},  // lower case is no base
      {"12ABC34501D", ""},    {"12ABC34501DE3", ""},  {"12ABC-4501DE", ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(DigitosVerificadoresCNPJ(c.base), c.dv) << c.base;
}

TEST(CNPJ, ValidationSaysWhy) {
  struct Caso {
    const char* cnpj;
    const char* erro;  // empty: valid
  };
  const Caso casos[] = {
      {"11222333000181", ""},
      {"33000167000101", ""},
      {"12ABC34501DE35", ""},
      {"ZXCV1234000184", ""},
      {"11222333000182", "Dígito verificador inválido"},
      {"11222333000191", "Dígito verificador inválido"},
      {"12ABC34501DE53", "Dígito verificador inválido"},
      {"12ABD34501DE35", "Dígito verificador inválido"},  // one letter changed
      {"12abc34501de35", "CNPJ com letra minúscula (use maiúsculas)"},
      {"12ABC34501DE3A", "CNPJ com caractere inválido"},  // check digits are digits
      {"12ABC 34501DE3", "CNPJ com caractere inválido"},
      {"12ÇBC34501DE3", "CNPJ com caractere inválido"},  // 14 bytes, not an ASCII letter
      {"00000000000000", "CNPJ zerado"},
      {"1122233300018", "CNPJ deve ter 14 posições"},
      {"11.222.333/0001-81", "CNPJ deve ter 14 posições"},  // the mask is the caller's to strip
      {"", "CNPJ deve ter 14 posições"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(ErroCNPJ(c.cnpj), c.erro) << c.cnpj;
    EXPECT_EQ(ValidarCNPJ(c.cnpj), std::string(c.erro).empty()) << c.cnpj;
  }
}

TEST(CNPJ, MaskAndShape) {
  struct Caso {
    const char* entrada;
    const char* caracteres;
    bool forma;
    const char* exibido;
  };
  const Caso casos[] = {
      {"12.345.678/0001-95", "12345678000195", true, "12.345.678/0001-95"},
      {"12.ABC.345/01DE-35", "12ABC34501DE35", true, "12.ABC.345/01DE-35"},
      {"12ABC34501DE35", "12ABC34501DE35", true, "12.ABC.345/01DE-35"},
      {" 12abc34501de35 ", "12abc34501de35", false, "12.abc.345/01de-35"},  // shown, still invalid
      {"12ABC34501DEAB", "12ABC34501DEAB", false, "12.ABC.345/01DE-AB"},
      {"111.444.777-35", "11144477735", false, "111.444.777-35"},  // a CPF is left as it came
      {"", "", false, ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(CaracteresCNPJ(c.entrada), c.caracteres) << c.entrada;
    EXPECT_EQ(FormaCNPJ(CaracteresCNPJ(c.entrada)), c.forma) << c.entrada;
    EXPECT_EQ(FormatarCNPJ(c.entrada), c.exibido) << c.entrada;
  }
}

}  // namespace
}  // namespace quorel
