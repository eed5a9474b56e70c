/*
 * Tests the certificate store kept in a folder. Importing a PFX writes a .pfx and .crt pair named
 * by the serial number, listing reads their facts without any password, and lookup by serial opens
 * the key only with the password. It also covers how an unloadable PKCS#11 module is treated, and
 * checks that an import neither writes through a planted link nor leaves files behind after a
 * wrong password. The last test reads the options from the environment. Each fixture test gets its
 * own temporary folder and São Paulo time.
 */
#include "security/TArmazemCertificados.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/Arquivos.h"
#include "tests/support/MaterialAssinatura.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel {
namespace {

using teste::PKI;
namespace fs = std::filesystem;

class ArmazemPasta : public ::testing::Test {
 protected:
  void SetUp() override { teste::FusoDeSaoPaulo(); }
  // The options are, in order, PastaPKCS12, ModuloPKCS11 and ModuloEscolhido: the folder is
  // "certificados" inside the temporary folder, the module is empty and it is not marked as
  // chosen.
  TArmazemCertificados Armazem() const {
    return TArmazemCertificados({FPasta.Arquivo("certificados"), "", false});
  }
  teste::TPastaTemporaria FPasta;
};

TEST_F(ArmazemPasta, ImportaGuardaPFXECrtEListaSemSenha) {
  const TArmazemCertificados armazem = Armazem();
  EXPECT_TRUE(armazem.Listar().empty());  // a folder that does not exist yet is an empty store

  const TItemArmazem importado = armazem.ImportarPFX(PKI("client-legacy.pfx"), teste::kSenha);
  armazem.ImportarPFX(PKI("client2.pfx"), teste::kSenha);
  // client-aes.pfx holds the same certificate as client-legacy.pfx, so it overwrites that import's
  // files and the list ends with two items, not three.
  armazem.ImportarPFX(PKI("client-aes.pfx"), teste::kSenha);  // same certificate again: replaces

  const fs::path pasta = FPasta.Caminho() / "certificados";
  EXPECT_TRUE(fs::is_regular_file(pasta / "00A1B2C3D4E5F60718293A4B5C6D7E8F.pfx"));
  EXPECT_TRUE(fs::is_regular_file(pasta / "00A1B2C3D4E5F60718293A4B5C6D7E8F.crt"));
  // The folder is created for the owner only: read, write and execute for the owner, nothing for
  // group or others.
  EXPECT_EQ(fs::status(pasta).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(importado.Origem, (pasta / "00A1B2C3D4E5F60718293A4B5C6D7E8F.pfx").string());

  const std::vector<TItemArmazem> itens = armazem.Listar();
  // Index 0 is expected to be the client certificate and index 1 client2's, so the checks below
  // depend on this order.
  ASSERT_EQ(itens.size(), 2u);
  const TItemArmazem& a = itens[0];
  EXPECT_EQ(a.NumeroSerie, teste::kSerieCliente);
  // RazaoSocial is the CN up to the colon: "EMPRESA MODELO LTDA:12345678000195" gives "EMPRESA
  // MODELO LTDA".
  EXPECT_EQ(a.RazaoSocial, "EMPRESA MODELO LTDA");
  EXPECT_EQ(a.CNPJ, "12345678000195");
  EXPECT_EQ(a.Certificadora, "AC TESTE");
  EXPECT_EQ(a.IssuerName, teste::kIssuerTeste);
  EXPECT_EQ(a.Tipo, TSSLTipoCertificado::tpcA1);
  EXPECT_EQ(a.DataVenc, importado.DataVenc);
  EXPECT_EQ(itens[1].NumeroSerie, "3C0FFEE2");
  EXPECT_EQ(itens[1].CNPJ, "98765432000198");
}

// Another local user may plant a link where a fixed temporary name would be; the import writes
// through a new file of its own and never through the link.
// A module that cannot be loaded hides nothing when it is only the default one (a fresh install's
// p11-kit proxy with no module configured); chosen by the user, it is an error.
TEST_F(ArmazemPasta, ModuloPadraoInutilizavelNaoEscondeOsA1) {
  const std::string pasta = FPasta.Arquivo("certificados");
  TArmazemCertificados({pasta, "", false}).ImportarPFX(PKI("client-aes.pfx"), teste::kSenha);
  const std::string naoModulo = FPasta.Arquivo("nao-e-modulo.so");
  std::ofstream(naoModulo) << "isto não é uma biblioteca";
  // The same file that is not a library is used as the module both times. Not chosen, it is
  // ignored and the one imported A1 is still listed; chosen, Listar throws.
  EXPECT_EQ(TArmazemCertificados({pasta, naoModulo, false}).Listar().size(), 1u);
  EXPECT_THROW(TArmazemCertificados({pasta, naoModulo, true}).Listar(), EZeltDFeException);
}

TEST_F(ArmazemPasta, ImportacaoNaoSegueLinkPlantadoNoNomeTemporario) {
  const fs::path pasta = FPasta.Caminho() / "certificados";
  fs::create_directories(pasta);
  const fs::path vitima = FPasta.Caminho() / "vitima";
  { std::ofstream(vitima) << "intacto"; }
  // Links to vitima are placed at the serial-number name with .tmp appended, for both the .pfx and
  // the .crt, before the import runs.
  for (const char* ext : {".pfx.tmp", ".crt.tmp"})
    fs::create_symlink(vitima, pasta / (std::string("00A1B2C3D4E5F60718293A4B5C6D7E8F") + ext));

  Armazem().ImportarPFX(PKI("client-aes.pfx"), teste::kSenha);

  // The victim keeps its content and the final files are regular files rather than links, so
  // nothing was written through the planted links.
  EXPECT_EQ(teste::LerArquivo(vitima.string()), "intacto");
  const fs::path pfx = pasta / "00A1B2C3D4E5F60718293A4B5C6D7E8F.pfx";
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(pfx)));
  EXPECT_EQ(teste::LerArquivo(pfx.string()), teste::LerArquivo(PKI("client-aes.pfx")));
  // The .pfx is readable and writable by its owner only.
  EXPECT_EQ(fs::status(pfx).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pasta / "00A1B2C3D4E5F60718293A4B5C6D7E8F.crt")));
}

TEST_F(ArmazemPasta, ImportacaoComSenhaErradaNaoGravaNada) {
  const TArmazemCertificados armazem = Armazem();
  EXPECT_THROW(armazem.ImportarPFX(PKI("client-aes.pfx"), "errada"), ESenhaCertificadoIncorreta);
  // Not even the folder exists after a wrong password, so the password is checked before anything
  // is written.
  EXPECT_FALSE(fs::exists(FPasta.Caminho() / "certificados"));
}

TEST_F(ArmazemPasta, LocalizaPorSerieEmQualquerFormaEAbreAChaveSoComSenha) {
  const TArmazemCertificados armazem = Armazem();
  armazem.ImportarPFX(PKI("client-3des.pfx"), teste::kSenha);

  // A serial that is not in the store gives nullptr rather than an exception.
  EXPECT_EQ(armazem.Localizar("0E0E0E01"), nullptr);
  // The second form drops the leading 00 and is lowercase; both forms must find the same entry.
  for (const char* serie : {"00A1B2C3D4E5F60718293A4B5C6D7E8F", "a1b2c3d4e5f60718293a4b5c6d7e8f"}) {
    const auto c = armazem.Localizar(serie);
    ASSERT_NE(c, nullptr) << serie;
    EXPECT_TRUE(c->PrecisaSenha());
    EXPECT_THROW(c->MaterialTLS("errada"), ESenhaCertificadoIncorreta);
    const auto m = c->MaterialTLS(teste::kSenha);
    EXPECT_EQ(X509_check_private_key(m->Certificado.get(), m->Chave.get()), 1);
    // The chain holds one certificate, the issuer of the test PKI.
    EXPECT_EQ(m->Cadeia.size(), 1u);
  }
}

TEST_F(ArmazemPasta, PFXSemCrtAoLadoNaoAparece) {
  const fs::path pasta = FPasta.Caminho() / "certificados";
  fs::create_directories(pasta);
  fs::copy_file(PKI("client-aes.pfx"), pasta / "solto.pfx");
  fs::copy_file(PKI("client2.crt"), pasta / "sem-pfx.crt");
  // A file is listed only as part of a same-named pair, so a lone .pfx and a lone .crt are both
  // left out.
  EXPECT_TRUE(Armazem().Listar().empty());
}

TEST(OpcoesArmazem, VemDoAmbiente) {
  // setenv changes the process environment, which persists for later tests. XDG_DATA_HOME is used
  // when set, giving XDG_DATA_HOME/quorel/certificados/ with a trailing slash. Without
  // QUOREL_PKCS11_MODULE, the p11-kit proxy becomes the module and is not marked as chosen.
  setenv("XDG_DATA_HOME", "/dados", 1);
  unsetenv("QUOREL_PKCS11_MODULE");
  TOpcoesArmazem o = TOpcoesArmazem::DoAmbiente();
  EXPECT_EQ(o.PastaPKCS12, "/dados/quorel/certificados/");
  EXPECT_EQ(o.ModuloPKCS11, "/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so");
  EXPECT_FALSE(o.ModuloEscolhido);

  unsetenv("XDG_DATA_HOME");
  // Without XDG_DATA_HOME, the folder falls back to HOME/.local/share. A module taken from
  // QUOREL_PKCS11_MODULE counts as chosen.
  setenv("HOME", "/home/fulano", 1);
  setenv("QUOREL_PKCS11_MODULE", "/opt/token/lib.so", 1);
  o = TOpcoesArmazem::DoAmbiente();
  EXPECT_EQ(o.PastaPKCS12, "/home/fulano/.local/share/quorel/certificados/");
  EXPECT_EQ(o.ModuloPKCS11, "/opt/token/lib.so");
  EXPECT_TRUE(o.ModuloEscolhido);

  // A chosen module that cannot be loaded is an error; the default one missing means no tokens.
  EXPECT_THROW(TArmazemCertificados(o).Listar(), EZeltDFeException);
  // Both the folder and the default module are missing here, and listing gives an empty result
  // instead of throwing.
  EXPECT_TRUE(TArmazemCertificados({"/nao/existe", "/nao/existe/p11-kit-proxy.so", false}).Listar().empty());
}

}  // namespace
}  // namespace quorel
