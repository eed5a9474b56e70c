// quorel-status as a user of the command line meets it: the store's certificates listed without a
// password, a PFX imported (and a wrong password refused before anything is written), help and parser
// complaints in Portuguese, --version. Runs build/bin/quorel-status with XDG_DATA_HOME in a temporary
// folder and the test PKI's PFX files and SoftHSM2 token.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "cli/ComandoCertificados.h"
#include "cli/ComandoServicos.h"
#include "cli/ComandoStatus.h"
#include "cli/LinhaDeComando.h"
#include "cli/OpcoesLinha.h"
#include "tests/cli/RodarQuorelStatus.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/VariavelAmbiente.h"

namespace quorel::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using teste::RodarQuorelStatus;
using teste::TSaida;

// The serial the test PKI gives the certificate in client-aes.pfx; the import is expected to print
// a ready command with it and to name the stored copy after it.
constexpr const char* kSerieA1 = teste::kSerieCliente;
using teste::PKI;

// Each test gets its own temporary folder as XDG_DATA_HOME, so the certificate store under it
// starts empty and no run reaches the user's own data.
class LinhaDeComando : public ::testing::Test {
 protected:
  // An empty QUOREL_PKCS11_MODULE keeps token certificates out of the listing unless a test sets
  // it; QUOREL_TESTE_SENHA holds the password that --senha-env names, so the password itself never
  // appears among the arguments.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (FPasta / "dados").c_str(), 1);
    ::setenv("QUOREL_PKCS11_MODULE", "", 1);
    ::setenv("QUOREL_TESTE_SENHA", "senha123", 1);
  }
  // Only XDG_DATA_HOME is removed; the other two variables stay set in the process, and every test
  // of this fixture sets them again in SetUp.
  void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

  // Where imported PFX files land; the refusal test checks that this folder does not exist to
  // prove nothing was written.
  fs::path Armazem() const { return FPasta / "dados/quorel/certificados"; }

  TSaida Rodar(const std::vector<std::string>& args) { return RodarQuorelStatus(args, FPasta); }

  // A non-zero exit is reported but parsing still runs, so a failed listing shows up both as the
  // code and as a parse exception on the error text.
  json Listar() {
    const TSaida s = Rodar({"certificados", "--json"});
    EXPECT_EQ(s.Codigo, 0) << s.Erros;
    return json::parse(s.Saida);
  }

  teste::TPastaTemporaria FTemporaria;
  // Relies on FTemporaria being declared first: members are built in declaration order, so
  // swapping the two would read the path of an object not yet constructed.
  const fs::path FPasta = FTemporaria.Caminho();
};

TEST_F(LinhaDeComando, ImportedCertificatesAreListedWithoutAPassword) {
  // An empty store lists as an empty JSON array, while the table prints a sentence instead of a
  // header.
  EXPECT_EQ(Listar(), json::array());
  const TSaida vazio = Rodar({"certificados"});
  EXPECT_NE(vazio.Saida.find("Nenhum certificado no repositório"), std::string::npos) << vazio.Saida;

  const TSaida imp = Rodar({"importar", PKI("client-aes.pfx"), "--senha-env", "QUOREL_TESTE_SENHA"});
  ASSERT_EQ(imp.Codigo, 0) << imp.Erros;
  // The import output must suggest the command line that selects the new certificate by its
  // serial.
  EXPECT_NE(imp.Saida.find(std::string("quorel-status --serie ") + kSerieA1), std::string::npos) << imp.Saida;
  EXPECT_TRUE(fs::exists(Armazem() / (std::string(kSerieA1) + ".pfx")));
  // Options before the command word are taken too; the password from a file.
  std::ofstream(FPasta / "senha") << "senha123\n";
  // Options placed before the command word still reach importar, and a zero exit means an expired
  // certificate is still accepted into the store.
  ASSERT_EQ(Rodar({"--senha-arquivo", (FPasta / "senha").string(), "importar", PKI("expired.pfx")}).Codigo,
            0);

  const json lista = Listar();
  ASSERT_EQ(lista.size(), 2u) << lista.dump();
  // The listing order is not asserted, so the two entries are told apart by serial.
  const json& a1 = lista[0]["serie"] == kSerieA1 ? lista[0] : lista[1];
  const json& vencido = lista[0]["serie"] == kSerieA1 ? lista[1] : lista[0];
  EXPECT_EQ(a1["serie"], kSerieA1);
  EXPECT_EQ(a1["titular"], "EMPRESA MODELO LTDA");
  EXPECT_EQ(a1["cnpj"], "12345678000195");
  EXPECT_EQ(a1["tipo"], "A1");
  EXPECT_FALSE(a1["vencido"]);
  EXPECT_EQ(a1["emissor"], "AC TESTE");
  // "emissor" holds a short name while "emissorCompleto" holds the full distinguished name with
  // its CN.
  EXPECT_NE(a1["emissorCompleto"].get<std::string>().find("CN=AC TESTE RFB"), std::string::npos) << a1.dump();
  // Only the ISO 8601 prefix (date and the T separator) is checked, so any time and offset that
  // follow pass.
  EXPECT_EQ(std::regex_search(a1["validade"].get<std::string>(), std::regex("^\\d{4}-\\d\\d-\\d\\dT")), true);
  EXPECT_EQ(vencido["serie"], "0E0E0E01");
  EXPECT_TRUE(vencido["vencido"]);

  const TSaida tabela = Rodar({"certificados"});
  ASSERT_EQ(tabela.Codigo, 0) << tabela.Erros;
  // rfind with position 0 matches only at the start, so this checks that the table begins with its
  // header.
  EXPECT_EQ(tabela.Saida.rfind("SÉRIE", 0), 0u) << tabela.Saida;
  // Columns are separated by one or more spaces: serial, type, dd/mm/yyyy end date, CNPJ, holder
  // and issuer, with each row beginning after a newline.
  EXPECT_TRUE(std::regex_search(tabela.Saida, std::regex(std::string("\n") + kSerieA1 +
                                                         " +A1 +\\d\\d/\\d\\d/\\d{4} +"
                                                         "12345678000195 +EMPRESA MODELO LTDA +AC TESTE\n")))
      << tabela.Saida;
  // The expired certificate's end date is followed by "(vencido)" in the same column.
  EXPECT_TRUE(std::regex_search(tabela.Saida, std::regex("\n0E0E0E01 +A1 +01/01/2024 \\(vencido\\)")))
      << tabela.Saida;
}

// A certificate whose validity has not begun is said so on import, in the list and in JSON; the
// password file may begin with the byte-order mark an editor put there.
TEST_F(LinhaDeComando, ACertificateNotValidYetIsSaidSo) {
  // The 09:00 local time and the -03:00 offset expected below depend on this zone being in the
  // environment the child runs inherit.
  const teste::TVariavel fuso("TZ", "America/Sao_Paulo");
  // Binary mode keeps the mark and the \r\n exactly as written, and the password must still come
  // out as senha123.
  std::ofstream(FPasta / "senha", std::ios::binary) << "\xEF\xBB\xBFsenha123\r\n";
  const TSaida imp = Rodar({"importar", PKI("futuro.pfx"), "--senha-arquivo", (FPasta / "senha").string()});
  ASSERT_EQ(imp.Codigo, 0) << imp.Erros;
  EXPECT_NE(
      imp.Saida.find(", válido até 01/01/2100 (ainda não válido: válido a partir de 01/01/2099 09:00)\n"),
      std::string::npos)
      << imp.Saida;
  const TSaida tabela = Rodar({"certificados"});
  EXPECT_TRUE(
      std::regex_search(tabela.Saida, std::regex("\n0F0F0F01 +A1 +01/01/2100 \\(ainda não válido: válido "
                                                 "a partir de 01/01/2099 09:00\\) +12345678000195 ")))
      << tabela.Saida;
  const json lista = Listar();
  ASSERT_EQ(lista.size(), 1u);
  // JSON gives not-yet-valid its own flag, so such a certificate reads as not valid yet rather
  // than expired.
  EXPECT_TRUE(lista[0]["aindaNaoValido"]);
  EXPECT_FALSE(lista[0]["vencido"]);
  EXPECT_EQ(lista[0]["inicioValidade"], "2099-01-01T09:00:00-03:00");
}

// A company registered since July 2026: its CNPJ keeps its letters from the PFX through the store to
// the listing, in the JSON and in the table.
TEST_F(LinhaDeComando, AlphanumericCnpjReachesTheListingWhole) {
  ASSERT_EQ(Rodar({"importar", PKI("alfa.pfx"), "--senha-env", "QUOREL_TESTE_SENHA"}).Codigo, 0);
  const json lista = Listar();
  ASSERT_EQ(lista.size(), 1u) << lista.dump();
  EXPECT_EQ(lista[0]["serie"], "4A1FA035");
  // The letters survive import, storage and listing; the CNPJ is not stripped down to digits.
  EXPECT_EQ(lista[0]["cnpj"], "12ABC34501DE35");
  EXPECT_EQ(lista[0]["titular"], "EMPRESA ALFA LTDA");
  const TSaida tabela = Rodar({"certificados"});
  EXPECT_TRUE(std::regex_search(tabela.Saida, std::regex("\n4A1FA035 +A1 +\\d\\d/\\d\\d/\\d{4} +"
                                                         "12ABC34501DE35 +EMPRESA ALFA LTDA +AC TESTE\n")))
      << tabela.Saida;
}

TEST_F(LinhaDeComando, ImportRefusesBeforeWritingAnything) {
  std::ofstream(FPasta / "errada") << "senha-errada\n";
  // Each case gives a name, the arguments and a fragment expected in the refusal; the
  // wrong-password case gives an empty fragment.
  const std::vector<teste::TCasoRecusa> casos = {
      {"senha errada",
       {"importar", PKI("client-aes.pfx"), "--senha-arquivo", (FPasta / "errada").string()},
       ""},
      {"arquivo ausente",
       {"importar", (FPasta / "nao-existe.pfx").string(), "--senha-env", "QUOREL_TESTE_SENHA"},
       "não encontrado"},
      {"variável ausente",
       {"importar", PKI("client-aes.pfx"), "--senha-env", "QUOREL_NAO_DEFINIDA"},
       "Variável de ambiente da senha não definida"},
      {"sem arquivo", {"importar", "--senha-env", "QUOREL_TESTE_SENHA"}, "falta arquivo"},
      {"senha na linha de comando",
       {"importar", PKI("client-aes.pfx"), "--senha", "senha123"},
       "opção desconhecida"},
  };
  // The store folder is never removed between cases, so once one case wrote it, every later case
  // would fail as well.
  for (const teste::TCasoRecusa& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::EsperarRecusa(Rodar(c.args), c.trecho);
    // The whole folder is checked, not a single file, so even creating the empty store before the
    // refusal counts as writing.
    EXPECT_FALSE(fs::exists(Armazem())) << "written before the password was checked";
  }
}

// The SoftHSM2 module and configuration point the run at the test token; the module is cleared
// right after listing, before any ASSERT can return early and leave it set.
TEST_F(LinhaDeComando, TokenCertificatesAreListedWithoutAPin) {
  ::setenv("QUOREL_PKCS11_MODULE", "/usr/lib/softhsm/libsofthsm2.so", 1);
  ::setenv("SOFTHSM2_CONF", PKI("softhsm2.conf").c_str(), 1);
  const json lista = Listar();
  ::setenv("QUOREL_PKCS11_MODULE", "", 1);
  ASSERT_EQ(lista.size(), 1u) << lista.dump();
  EXPECT_EQ(lista[0]["serie"], "7A3B0C0D");
  EXPECT_EQ(lista[0]["tipo"], "A3");
  EXPECT_EQ(lista[0]["cnpj"], "11222333000181");
  // The origin is a pkcs11: URI, which is how a token certificate differs from one in the store.
  EXPECT_EQ(lista[0]["origem"].get<std::string>().rfind("pkcs11:", 0), 0u) << lista[0].dump();
}

TEST_F(LinhaDeComando, HelpAndVersionSpeakOneLanguage) {
  // Every help screen must carry the Portuguese headings and must not carry any of the parser's
  // English words listed below.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"importar", "--help"},
                                               {"certificados", "--help"},
                                               {"servicos", "--help"}}) {
    // For a single "--help" the first and last arguments are the same word.
    SCOPED_TRACE(args.front() + " " + args.back());
    const TSaida s = Rodar(args);
    ASSERT_EQ(s.Codigo, 0) << s.Erros;
    EXPECT_NE(s.Saida.find("Uso:"), std::string::npos) << s.Saida;
    EXPECT_NE(s.Saida.find("Opções:"), std::string::npos) << s.Saida;
    EXPECT_NE(s.Saida.find("mostra esta ajuda e sai"), std::string::npos) << s.Saida;
    for (const char* ingles : {"Usage", "Options", "OPTIONS", "Positionals", "Subcommands", "SUBCOMMAND",
                               "Print this", "Display program", "REQUIRED", "TEXT", "UINT", "INT "})
      EXPECT_EQ(s.Saida.find(ingles), std::string::npos) << ingles << " in\n" << s.Saida;
  }
  // Only the main help lists the commands, the note on models and --todas-familias.
  const TSaida ajuda = Rodar({"--help"});
  EXPECT_NE(ajuda.Saida.find("Comandos:"), std::string::npos) << ajuda.Saida;
  EXPECT_NE(ajuda.Saida.find("certificados"), std::string::npos);
  // Models with no status service of their own are said to be answered by the CT-e's.
  EXPECT_NE(ajuda.Saida.find("CT-e OS (67) e GTV-e (64) são respondidos pelo serviço de status do CT-e"),
            std::string::npos)
      << ajuda.Saida;
  EXPECT_NE(ajuda.Saida.find("--todas-familias"), std::string::npos);
  // The positional file of importar is listed under its own Portuguese heading.
  EXPECT_NE(Rodar({"importar", "--help"}).Saida.find("Argumentos:"), std::string::npos);

  const TSaida v = Rodar({"--version"});
  EXPECT_EQ(v.Codigo, 0);
  // regex_match covers the whole output: exactly five lines, the program's four-part version, then
  // OpenSSL 3, libcurl, libxml2 and xmlsec1; only the OpenSSL and libcurl lines may carry trailing
  // text.
  EXPECT_TRUE(std::regex_match(v.Saida, std::regex("quorel-status \\d+\\.\\d+\\.\\d+\\.\\d+\n"
                                                   "OpenSSL 3\\.\\d+\\.\\d+[^\n]*\n"
                                                   "libcurl \\d+\\.\\d+\\.\\d+[^\n]*\n"
                                                   "libxml2 \\d+\\.\\d+\\.\\d+\n"
                                                   "xmlsec1 \\d+\\.\\d+\\.\\d+\n")))
      << v.Saida;
}

// Parses in process: each case must throw EArgumento with exactly this text, and a line that
// parses is reported with the message it should have produced.
TEST(OpcoesLinha, ParserComplaintsArePortuguese) {
  struct Caso {
    std::vector<const char*> args;
    const char* mensagem;
  };
  // Syntax errors carry the "Argumento inválido: " prefix, while the UF and environment messages
  // are compared without it because they are value checks.
  const std::vector<Caso> casos = {
      {{"--uf"}, "Argumento inválido: falta o valor de --uf"},
      {{"--xyz"}, "Argumento inválido: opção desconhecida: --xyz"},
      {{"--tempo-limite", "abc"}, "Argumento inválido: valor inválido para --tempo-limite: abc"},
      {{"--concorrencia", "-3"}, "Argumento inválido: valor inválido para --concorrencia: -3"},
      {{"sobra"}, "Argumento inválido: argumento não esperado: sobra"},
      {{"importar"}, "Argumento inválido: falta arquivo"},
      {{"importar", "a.pfx", "b.pfx"}, "Argumento inválido: argumento não esperado em importar: b.pfx"},
      {{"certificados", "--uf", "SP"}, "Argumento inválido: opção desconhecida em certificados: --uf"},
      {{"servicos", "--uf", "SP,XX"}, "UF desconhecida: XX"},
      {{"servicos", "--ambiente", "teste"}, "Ambiente desconhecido: teste (use producao ou homologacao)"},
      {{"servicos", "--todas-ufs"}, "Argumento inválido: opção desconhecida em servicos: --todas-ufs"},
  };
  for (const Caso& c : casos) {
    std::vector<const char*> argv = c.args;
    // argv[0] is the program name, as main would receive it.
    argv.insert(argv.begin(), "quorel-status");
    try {
      LerComando(static_cast<int>(argv.size()), argv.data());
      ADD_FAILURE() << c.mensagem;
    } catch (const EArgumento& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

// The command a line chose; a failure when it is not of class T.
template <class T>
std::unique_ptr<T> LerComo(std::vector<const char*> argv) {
  argv.insert(argv.begin(), "quorel-status");
  std::unique_ptr<TComando> c = LerComando(static_cast<int>(argv.size()), argv.data());
  // On a different command the failure is recorded and null is returned, so the caller's
  // ASSERT_TRUE stops the test.
  if (dynamic_cast<T*>(c.get()) == nullptr) {
    // typeid on the dereferenced polymorphic object names its dynamic class, in the
    // implementation's own spelling.
    ADD_FAILURE() << "outro comando: " << typeid(*c).name();
    return nullptr;
  }
  // The dynamic_cast above already confirmed the class, so the plain cast points at the same
  // object, and release passes ownership to the new pointer.
  return std::unique_ptr<T>(static_cast<T*>(c.release()));
}

TEST(OpcoesLinha, CommandWordsChooseTheCommand) {
  const auto l = LerComo<TComandoCertificados>({"certificados", "--json"});
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->Opcoes().Json);
  const auto i = LerComo<TComandoImportar>({"importar", "x.pfx", "--senha-env", "V"});
  ASSERT_TRUE(i);
  EXPECT_EQ(i->Opcoes().ArquivoImportar, "x.pfx");
  EXPECT_EQ(i->Opcoes().SenhaVariavel, "V");
  const auto s =
      LerComo<TComandoServicos>({"servicos", "--verificar", "--uf", "sp,MG", "-a", "h", "-f", "NFe"});
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->Opcoes().Servicos.Verificar);
  // "sp,MG" is split at the comma and upper-cased into {"SP", "MG"}.
  EXPECT_EQ(s->Opcoes().Servicos.UFs, (std::vector<std::string>{"SP", "MG"}));
  EXPECT_EQ(s->Opcoes().Servicos.Ambiente, TdoxTipoAmbiente::taHomologacao);
  EXPECT_TRUE(s->Opcoes().Servicos.Familias.Contem(TFamiliaStatus::fsNFe));
  EXPECT_FALSE(s->Opcoes().Servicos.Familias.Contem(TFamiliaStatus::fsCTe));
  const auto soLista = LerComo<TComandoServicos>({"servicos"});
  ASSERT_TRUE(soLista);
  EXPECT_FALSE(soLista->Opcoes().Servicos.Verificar);
  EXPECT_FALSE(soLista->Opcoes().Servicos.Ambiente.has_value());  // both environments
  // With no command word, the line chooses the status command.
  EXPECT_TRUE(LerComo<TComandoStatus>({"--uf", "RS"}));
  // Shared options given before the word count for the command, unless given again after it.
  const auto antes = LerComo<TComandoServicos>({"--json", "--pfx", "a.pfx", "servicos", "--pfx", "b.pfx"});
  ASSERT_TRUE(antes);
  EXPECT_TRUE(antes->Opcoes().Json);
  EXPECT_EQ(antes->Opcoes().ArquivoPFX, "b.pfx");
}

}  // namespace
}  // namespace quorel::cli
