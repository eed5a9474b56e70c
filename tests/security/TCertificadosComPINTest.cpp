#include "security/TCertificadosComPIN.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

TEST(CertificadosComPIN, EntregaUmaVezPorSerieENuncaRepeteUmPINRecusado) {
  TCertificadosComPIN lista;
  int tentativas = 0;
  auto recusa = [&] {
    ++tentativas;
    throw EPINIncorreto("PIN incorreto");
  };
  auto aceita = [&] { ++tentativas; };

  EXPECT_THROW(lista.Entregar("7A3B", "9999", recusa), EPINIncorreto);
  EXPECT_THROW(lista.Entregar("7A3B", "9999", aceita), EPINIncorreto);  // same PIN: not sent again
  EXPECT_EQ(tentativas, 1);
  EXPECT_EQ(lista.Texto(), "");

  lista.Entregar("7A3B", "1234", aceita);  // the user changed the password
  lista.Entregar("7A3B", "1234", aceita);
  lista.Entregar("7A3B", "9999", recusa);  // already unlocked: nothing is sent
  EXPECT_EQ(tentativas, 2);
  EXPECT_EQ(lista.Texto(), "7A3B,");

  // Items are whole serial numbers, not substrings of the text.
  EXPECT_TRUE(lista.Contem("7A3B"));
  EXPECT_FALSE(lista.Contem("A3"));
  EXPECT_FALSE(lista.Contem(""));

  // Another failure leaves the list and the refused PINs as they were.
  EXPECT_THROW(lista.Entregar("0C0D", "1234", [] { throw EZeltDFeException("token ausente"); }),
               EZeltDFeException);
  lista.Entregar("0C0D", "1234", aceita);
  EXPECT_EQ(lista.Texto(), "7A3B,0C0D,");
}

}  // namespace
}  // namespace quorel
