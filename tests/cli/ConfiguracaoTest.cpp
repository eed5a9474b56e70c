// --config: every long option of quorel-status as a key of an INI file, at the top for the program alone
// and in a [comando] section for a command; the command line wins; a secret only in a file others of the
// machine cannot read.
#include "cli/Configuracao.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli/ComandoStatus.h"
#include "cli/HistoricoDaLinha.h"
#include "cli/LinhaDeComando.h"
#include "cli/OpcoesLinha.h"
#include "cli/Preparacao.h"
#include "cli/Senha.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel::cli {
namespace {

// Each test writes its configuration as monitor.conf inside its own temporary folder.
class Configuracao : public ::testing::Test {
 protected:
  // chmod runs after writing so the mode is exactly modo whatever the umask; 0600 is the default
  // because a file others can read is refused when it holds a secret.
  std::string Arquivo(const std::string& texto, mode_t modo = 0600) const {
    const std::string a = FPasta.Arquivo("monitor.conf");
    std::ofstream(a) << texto;
    EXPECT_EQ(::chmod(a.c_str(), modo), 0);
    return a;
  }

  // The command the line chose, which must be of class T.
  template <class T>
  static std::unique_ptr<T> Ler(std::vector<std::string> args) {
    args.insert(args.begin(), "quorel-status");
    std::vector<const char*> argv;
    // argv points into the strings of args, which stay alive until LerComando returns.
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::unique_ptr<TComando> c = LerComando(static_cast<int>(argv.size()), argv.data());
    // A runtime_error instead of EArgumento, so a wrong command is not taken for an expected
    // refusal and fails the test as an uncaught exception.
    if (dynamic_cast<T*>(c.get()) == nullptr) throw std::runtime_error("outro comando");
    return std::unique_ptr<T>(static_cast<T*>(c.release()));
  }

  teste::TPastaTemporaria FPasta;
};

TEST_F(Configuracao, KeysFillWhatTheCommandLineLeftAndTheLineWins) {
  // Both ';' and '#' start comments, the capitalised "Familias" is still honoured, and the quotes
  // around the history path are dropped.
  const std::string a = Arquivo(
      "; o monitor\n"
      "# também comentário\n"
      "todas-ufs = sim\n"
      "Familias = NFe,MDFe\n"
      "intervalo = 300\n"
      "tempo-limite = 9000\n"
      "ambiente = homologacao\n"
      "json = true\n"
      "historico = \"/var/lib/quorel/historico.sqlite\"\n"
      "\n"
      "[historico]\n"
      "desde = 30d\n"
      "uf = SP\n");
  // The file asks for 9000 ms and 300 s, and the line's 1000 and 600 must replace them.
  const auto s = Ler<TComandoStatus>({"--config", a, "--tempo-limite", "1000", "--intervalo", "600"});
  const TOpcoesLinha& o = s->Opcoes();
  EXPECT_TRUE(o.TodasUFs);
  EXPECT_TRUE(o.Familias.Contem(TFamiliaStatus::fsMDFe));
  EXPECT_FALSE(o.Familias.Contem(TFamiliaStatus::fsCTe));
  EXPECT_EQ(o.IntervaloSeg, 600u);
  EXPECT_EQ(o.TempoLimiteMs, 1000);
  EXPECT_EQ(o.Ambiente, TdoxTipoAmbiente::taHomologacao);
  EXPECT_TRUE(o.Json);
  EXPECT_EQ(o.ArquivoHistorico, "/var/lib/quorel/historico.sqlite");

  // A command: its own line first, then what was typed before its word, its section, the top.
  const auto h = Ler<TComandoHistorico>({"--config", a, "--ambiente", "producao", "historico"});
  EXPECT_EQ(h->Opcoes().Desde, "30d");
  EXPECT_EQ(h->Opcoes().UFs, std::vector<std::string>{"SP"});
  EXPECT_EQ(h->Opcoes().Ambiente, TdoxTipoAmbiente::taProducao);
  EXPECT_TRUE(h->Opcoes().Json);
  EXPECT_FALSE(h->Opcoes().Familias.Contem(TFamiliaStatus::fsCTe));
  EXPECT_EQ(h->Opcoes().ArquivoHistorico, "/var/lib/quorel/historico.sqlite");
  // --config may follow the command's own options, and --desde 2d on the line still beats the
  // section's 30d.
  EXPECT_EQ(Ler<TComandoHistorico>({"historico", "--desde", "2d", "--config", a})->Opcoes().Desde, "2d");
}

TEST_F(Configuracao, RefusesWhatItCannotUseNamingTheFileAndTheLine) {
  struct TCaso {
    const char* nome;
    std::string texto;
    mode_t modo;
    const char* trecho;
  };
  // Modes 0644 and 0604 let other users read the file; the 0600 cases are refused for their
  // content alone.
  const TCaso casos[] = {
      {"senha legível por todos", "uf = SP\nsenha = segredo\n", 0644,
       "linha 2: senha num arquivo que qualquer usuário da máquina pode ler"},
      {"proxy-senha legível por todos", "proxy-senha = segredo\n", 0604, "linha 1: proxy-senha num arquivo"},
      {"chave desconhecida", "uf = SP\nufs = MG\n", 0600, "linha 2: chave desconhecida: ufs"},
      {"chave de um comando no topo", "desde = 7d\n", 0600, "linha 1: chave desconhecida: desde"},
      {"chave do programa num comando", "[servicos]\nintervalo = 300\n", 0600,
       "linha 2: chave desconhecida: intervalo em [servicos]"},
      {"comando desconhecido", "[relatorio]\ndesde = 7d\n", 0600,
       "linha 2: comando desconhecido: [relatorio]"},
      {"linha sem igual", "todas-ufs\n", 0600, "linha 1: esperado chave = valor"},
      {"flag com outro valor", "json = talvez\n", 0600, "linha 1: json aceita sim ou nao, não talvez"},
      {"número inválido", "tempo-limite = muito\n", 0600,
       "linha 1: valor inválido para --tempo-limite: muito"},
      {"config dentro da config", "config = outra.conf\n", 0600, "linha 1: chave desconhecida: config"},
      {"valor que o comando recusa", "uf = XX\n", 0600, "UF desconhecida: XX"},
      {"intervalo abaixo do mínimo", "todas-ufs = sim\nintervalo = 120\n", 0600,
       "menor que o mínimo de 180 s"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string a = Arquivo(c.texto, c.modo);
    try {
      Ler<TComandoStatus>({"--config", a});
      ADD_FAILURE() << "aceito";
    } catch (const EArgumento& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(c.trecho), std::string::npos) << m;
      // Every refusal fits on one line.
      EXPECT_EQ(m.find('\n'), std::string::npos) << m;
      // Only cases whose fragment names a line are checked for the file-and-line prefix; the UF
      // and minimum-interval refusals come from the command's own checks.
      if (std::string(c.trecho).find("linha") != std::string::npos) {
        EXPECT_EQ(m.rfind("Configuração " + a + ", linha ", 0), 0u) << m;
      }
    }
  }
  try {
    Ler<TComandoStatus>({"--config", FPasta.Arquivo("nao-existe.conf")});
    ADD_FAILURE() << "arquivo ausente aceito";
  } catch (const EArgumento& e) {
    EXPECT_NE(std::string(e.what()).find("Não foi possível ler o arquivo de configuração"),
              std::string::npos);
  }
}

// In a file only its owner (and group) read, the password stays out of every command line: kept apart,
// scrambled, and the password the run uses when no other source gives one.
TEST_F(Configuracao, ASecretInAFileOthersCannotReadIsThePasswordOfTheRun) {
  // 0640 lets the group read but not others, and that is still accepted; the quoted value keeps
  // its inner space.
  const std::string a = Arquivo("pfx = empresa.pfx\nsenha = \"s3nh@ com espaço\"\n", 0640);
  const auto s = Ler<TComandoStatus>({"--config", a});
  EXPECT_EQ(s->Opcoes().ArquivoPFX, "empresa.pfx");
  // The secret is kept apart from the options and is fetched by key.
  const std::optional<TTextoSecreto> guardada = SegredoConfigurado("senha");
  ASSERT_TRUE(guardada);
  EXPECT_EQ(guardada->Texto(), "s3nh@ com espaço");
  // With no source in the options, LerSenha falls back to the configured secret.
  EXPECT_EQ(LerSenha(TOpcoesSenha{}, "empresa.pfx", true).Texto(), "s3nh@ com espaço");
  // A key absent from the file gives an empty optional.
  EXPECT_FALSE(SegredoConfigurado("proxy-senha"));
}

}  // namespace
}  // namespace quorel::cli
