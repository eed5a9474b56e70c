/*
 * Checks the certificate-fact helpers: how a distinguished name is rendered in Windows style, how
 * serial numbers are printed and compared, where the CNPJ is read from, and how the expiry date
 * becomes local time. Names are built in memory through Renderizar, and the other tests read
 * certificates of the test PKI.
 */
#include "security/FatosCertificado.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "tests/support/PKI.h"

namespace quorel {
namespace {

using teste::PKI;

struct TEntrada {
  const char* campo;
  const char* valor;
  bool mesmoRDN;  // joins the previous RDN (multi-valued)
};

// Builds an X509_NAME with the entries in the given order and renders it with NomeWindows. With
// mesmoRDN the entry is added with set -1, so it joins the previous entry's RDN; with set 0 it
// starts a new one. The name is freed before returning, so only the string survives.
std::string Renderizar(std::initializer_list<TEntrada> entradas) {
  X509_NAME* n = X509_NAME_new();
  for (const auto& e : entradas)
    X509_NAME_add_entry_by_txt(n, e.campo, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(e.valor), -1,
                               -1, e.mesmoRDN ? -1 : 0);
  std::string s = NomeWindows(n);
  X509_NAME_free(n);
  return s;
}

TEST(NomeWindows, OrdemNomesCurtosEAspas) {
  struct Caso {
    std::string esperado;
    std::string obtido;
  };
  // Entries are added from C towards CN and expected back in reverse. ST is shown as S,
  // emailAddress as E and an unnamed OID as OID.<digits>. Values holding a comma, plus, equals or
  // a leading space are put in double quotes, with inner quotes doubled. A multi-valued RDN is
  // joined with " + ".
  const Caso casos[] = {
      {"CN=FULANO, O=ACME, S=SP, C=BR",
       Renderizar({{"C", "BR", false}, {"ST", "SP", false}, {"O", "ACME", false}, {"CN", "FULANO", false}})},
      {"E=a@b.com.br, CN=X", Renderizar({{"CN", "X", false}, {"emailAddress", "a@b.com.br", false}})},
      {"CN=\"EMPRESA, FILIAL\", O=\"DIZ \"\"OI\"\"\"",
       Renderizar({{"O", "DIZ \"OI\"", false}, {"CN", "EMPRESA, FILIAL", false}})},
      {"CN=\" ESPAÇO\", OU=\"a+b=c\"", Renderizar({{"OU", "a+b=c", false}, {"CN", " ESPAÇO", false}})},
      {"CN=João + OU=Setor, C=BR",
       Renderizar({{"C", "BR", false}, {"OU", "Setor", false}, {"CN", "João", true}})},
      {"OID.2.16.76.1.3.3=1, CN=Y", Renderizar({{"CN", "Y", false}, {"2.16.76.1.3.3", "1", false}})},
  };
  for (const auto& c : casos) EXPECT_EQ(c.obtido, c.esperado);
}

TEST(NumeroSerie, FormaWindowsEComparacao) {
  const UniqueX509 alto = teste::LerCertificadoPEM(PKI("client.crt"));
  const UniqueX509 baixo = teste::LerCertificadoPEM(PKI("client2.crt"));
  EXPECT_EQ(NumeroSerieWindows(*alto), "00A1B2C3D4E5F60718293A4B5C6D7E8F");
  EXPECT_EQ(NumeroSerieWindows(*baixo), "3C0FFEE2");

  struct Caso {
    const char* a;
    const char* b;
    bool igual;
  };
  // The cases show that comparison ignores case, spaces and a leading 00 byte ("0000A1" equals
  // "00A1"). A single leading zero digit still counts, so "0A1B" differs from "A1B", and an empty
  // serial matches nothing.
  const Caso casos[] = {
      {"00A1B2C3", "A1B2C3", true},
      {"00a1 b2 c3", "00A1B2C3", true},
      {"3C0FFEE2", "3c0ffee2", true},
      {"A1B2C3", "A1B2C4", false},
      {"00", "00", true},
      {"0A1B", "A1B", false},
      {"0000A1", "00A1", true},
      {"", "00", false},
  };
  for (const auto& c : casos) EXPECT_EQ(MesmoNumeroSerie(c.a, c.b), c.igual) << c.a << " / " << c.b;
}

TEST(CNPJ, OtherNameEmQualquerFormaEOCNComoReserva) {
  struct Caso {
    const char* crt;
    const char* cnpj;
  };
  // The otherName is read whether it is encoded as an OCTET STRING or as a PrintableString, and it
  // wins over the CN. The CN is used only when there is no otherName, and a certificate with
  // neither gives an empty string. Letters are kept in alphanumeric CNPJs from both sources.
  const Caso casos[] = {
      {"client.crt", "12345678000195"},   // OCTET STRING
      {"client2.crt", "98765432000198"},  // PrintableString
      {"semcnpj.crt", "11222333000181"},  // no otherName: the CN's digits
      {"server.crt", ""},                 // neither
      {"alfa.crt", "12ABC34501DE35"},     // alphanumeric, OCTET STRING: no letter dropped
      {"alfa2.crt", "ZXCV1234000184"},    // alphanumeric PrintableString, ahead of the CN's
      {"alfacn.crt", "A1B2C3D4000193"},   // alphanumeric, in the CN only
  };
  for (const auto& c : casos)
    EXPECT_EQ(CNPJDoCertificado(*teste::LerCertificadoPEM(PKI(c.crt))), c.cnpj) << c.crt;
}

TEST(DataVencimento, HoraLocalDoFusoDaMaquina) {
  // Pins the time zone so the expected local time does not depend on the machine that runs the
  // test.
  teste::FusoDeSaoPaulo();
  // notAfter 01/01/2024 00:00:00 UTC is the evening before in São Paulo (UTC-3).
  EXPECT_EQ(DataVencimentoLocal(*teste::LerCertificadoPEM(PKI("expired.crt"))),
            TDataHora::De(2023, 12, 31, 21, 0, 0));
}

}  // namespace
}  // namespace quorel
