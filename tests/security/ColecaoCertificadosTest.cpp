/*
 * Tests how certificates are read from PEM text and found by subject. TColecaoCertificados parses
 * a text into certificates and counts them, or raises an error that names the given label and the
 * problem found. ComSujeito returns every stored certificate whose subject matches.
 * TPastaCertificados does the same lookup over a folder of files named by subject hash plus a
 * numeric suffix, and TemIndice reports whether such names are present.
 */
#include "security/ColecaoCertificados.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/Arquivos.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Excecoes.h"

namespace quorel {
namespace {

using teste::PKI;

std::string Pem(const char* nome) {
  return teste::LerArquivo(PKI(nome));
}

// The base64 body of a one-certificate PEM text, edited by `mudar`.
std::string MudarCorpo(std::string pem, void (*mudar)(std::string&)) {
  // The body runs from after the BEGIN line up to the END marker, so the text must hold a single
  // certificate for the edit to land in the right block.
  const std::size_t inicio = pem.find('\n') + 1;
  const std::size_t fim = pem.find("-----END");
  std::string corpo = pem.substr(inicio, fim - inicio);
  mudar(corpo);
  return pem.substr(0, inicio) + corpo + pem.substr(fim);
}

struct TCasoPem {
  const char* Nome;
  std::string Texto;
  std::size_t Quantidade;  // 0: must raise with `Erro`
  const char* Erro;
};

TEST(ColecaoCertificados, ReadsTheCertificatesOfAPemTextAndRefusesDamage) {
  const std::string raiz = Pem("root.crt"), inter = Pem("inter.crt");
  const std::vector<TCasoPem> casos = {
      {"one", raiz, 1, ""},
      {"two, text between them", raiz + "subject=CN x\n\n" + inter, 2, ""},
      {"a key block is skipped", Pem("client.key") + raiz, 1, ""},
      {"empty", "", 0, "nenhum certificado PEM"},
      {"only a key", Pem("client.key"), 0, "nenhum certificado PEM"},
      {"no end line", raiz.substr(0, raiz.find("-----END")), 0, "bloco PEM sem fim"},
      {"a character outside base64", MudarCorpo(raiz, [](std::string& c) { c[10] = '*'; }), 0,
       "certificado 1: base64 inválido"},
      {"data after the padding", MudarCorpo(raiz, [](std::string& c) { c += "=AAA\n"; }), 0,
       "certificado 1: base64 inválido"},
      // 64 characters (48 bytes) taken out of the middle: valid base64, broken structure.
      {"a truncated certificate", raiz + MudarCorpo(inter, [](std::string& c) { c.erase(130, 65); }), 0,
       "certificado 2 danificado"},
  };
  for (const TCasoPem& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Good texts are checked only by count. Bad ones must raise with the label "bundle.pem" and
    // exactly the listed reason, with certificates numbered from 1 in text order.
    if (c.Quantidade) {
      EXPECT_EQ(TColecaoCertificados(c.Texto, "teste").Quantidade(), c.Quantidade);
      continue;
    }
    try {
      TColecaoCertificados(c.Texto, "bundle.pem");
      ADD_FAILURE() << "accepted";
    } catch (const EZeltDFeException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Certificados ilegíveis em bundle.pem: ") + c.Erro);
    }
  }
}

TEST(ColecaoCertificados, FindsEveryCertificateOfASubjectAndNothingElse) {
  const UniqueX509 raiz = teste::LerCertificadoPEM(PKI("root.crt"));
  const UniqueX509 inter = teste::LerCertificadoPEM(PKI("inter.crt"));
  const UniqueX509 cliente = teste::LerCertificadoPEM(PKI("client.crt"));
  // The intermediate twice (a bundle and a copy): both are handed back.
  const TColecaoCertificados c(Pem("root.crt") + Pem("inter.crt") + Pem("inter.crt"), "teste");
  // Duplicates are not merged: both copies of the intermediate come back, and each equals it under
  // X509_cmp.
  const auto achados = c.ComSujeito(X509_get_subject_name(inter.get()));
  ASSERT_EQ(achados.size(), 2u);
  for (const UniqueX509& a : achados) EXPECT_EQ(X509_cmp(a.get(), inter.get()), 0);
  ASSERT_EQ(c.ComSujeito(X509_get_subject_name(raiz.get())).size(), 1u);
  EXPECT_TRUE(c.ComSujeito(X509_get_subject_name(cliente.get())).empty());
}

TEST(PastaCertificados, ReadsTheHashedNamesOfASubjectAsAsked) {
  teste::TPastaTemporaria pasta;
  EXPECT_FALSE(TPastaCertificados::TemIndice(pasta.Caminho()));
  const UniqueX509 inter = teste::LerCertificadoPEM(PKI("inter.crt"));
  const UniqueX509 raiz = teste::LerCertificadoPEM(PKI("root.crt"));
  char nome[32];
  // Names are eight hex digits of HashSujeito, a dot and a sequence number. The 32-byte buffer
  // easily fits that.
  std::snprintf(nome, sizeof nome, "%08x.0", HashSujeito(X509_get_subject_name(inter.get())));
  teste::GravarArquivo(pasta.Caminho() / nome, Pem("inter.crt"));
  // A damaged file under the next number does not hide the good one.
  std::snprintf(nome, sizeof nome, "%08x.1", HashSujeito(X509_get_subject_name(inter.get())));
  // The body "*" is not base64, so this file cannot be read.
  teste::GravarArquivo(pasta.Caminho() / nome, "-----BEGIN CERTIFICATE-----\n*\n-----END CERTIFICATE-----\n");
  teste::GravarArquivo(pasta.Caminho() / "leia-me.txt", "not a hashed name");
  EXPECT_TRUE(TPastaCertificados::TemIndice(pasta.Caminho()));

  const TPastaCertificados p(pasta.Caminho());
  // Only the readable .0 file is returned. The damaged .1 file and the text file are passed over.
  // The root has no file under its hash, so its lookup is empty.
  const auto achados = p.ComSujeito(X509_get_subject_name(inter.get()));
  ASSERT_EQ(achados.size(), 1u);
  EXPECT_EQ(X509_cmp(achados[0].get(), inter.get()), 0);
  EXPECT_TRUE(p.ComSujeito(X509_get_subject_name(raiz.get())).empty());
}

}  // namespace
}  // namespace quorel
