// Where the Logs go: the folder asked for, beside a program that is not installed, or the user's data
// folder; and the one-line refusal when the folder it settles on cannot be written. A folder under a
// plain file stands for one that cannot be written (tests may run as root, for whom permissions do not
// count).

#include "verificacao/PastaDeLogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/PastaTemporaria.h"
#include "tests/support/VariavelAmbiente.h"
#include "verificacao/EVerificacao.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;

using teste::TVariavel;

class PastaDeLogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(FPasta.Caminho() / "arquivo") << "x";
    // A program run from its build tree carries its Schemas beside it; an installed one does not.
    fs::create_directories(FPasta.Caminho() / "programa/Schemas");
    fs::create_directories(FPasta.Caminho() / "usr/bin");
  }
  fs::path Em(const std::string& relativo) const { return FPasta.Caminho() / relativo; }

  teste::TPastaTemporaria FPasta;
};

TEST_F(PastaDeLogsTest, SettlesOnTheFirstWritableFolder) {
  struct TCaso {
    const char* Nome;
    std::string Escolhida;  // relative to the test folder; empty: none
    std::string Programa;
    std::optional<std::string> XdgDataHome;
    std::string Home;
    std::string Esperada;
  };
  const TCaso casos[] = {
      {"chosen folder, created", "escolhida/Logs", "programa", "xdg", "casa", "escolhida/Logs"},
      {"beside the program", "", "programa", "xdg", "casa", "programa/Logs"},
      {"installed: never beside the program, even when writable", "", "usr/bin", "xdg", "casa",
       "xdg/quorel/Logs"},
      {"program folder blocked: XDG data", "", "arquivo/programa", "xdg", "casa", "xdg/quorel/Logs"},
      {"relative XDG ignored: home", "", "arquivo/programa", std::string("relativa"), "casa",
       "casa/.local/share/quorel/Logs"},
      {"XDG unset: home", "", "arquivo/programa", std::nullopt, "casa", "casa/.local/share/quorel/Logs"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const bool relativa = c.XdgDataHome && *c.XdgDataHome == "relativa";
    const TVariavel xdg("XDG_DATA_HOME", !c.XdgDataHome ? std::nullopt
                                         : relativa     ? c.XdgDataHome
                                                        : std::optional(Em(*c.XdgDataHome).string()));
    const TVariavel home("HOME", Em(c.Home).string());
    const std::string escolhida = c.Escolhida.empty() ? std::string() : Em(c.Escolhida).string();
    const fs::path p = PastaDeLogs(escolhida, Em(c.Programa));
    EXPECT_EQ(p, Em(c.Esperada));
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_TRUE(PastaGravavel(p));
    if (p != Em(c.Programa) / "Logs") {
      EXPECT_FALSE(fs::exists(Em(c.Programa) / "Logs"));
    }
  }
}

TEST_F(PastaDeLogsTest, AFolderThatCannotBeWrittenIsRefusedInOneLine) {
  const TVariavel xdg("XDG_DATA_HOME", Em("arquivo/xdg").string());
  EXPECT_FALSE(PastaGravavel(Em("arquivo/Logs")));
  struct TCaso {
    const char* Nome;
    std::string Escolhida;
    std::string Mensagem;
  };
  const TCaso casos[] = {
      {"chosen folder", Em("arquivo/Logs").string(),
       "Pasta de logs sem permissão de escrita: " + Em("arquivo/Logs").string()},
      {"neither beside the program nor in the user's data", "",
       "Pasta de logs sem permissão de escrita: " + Em("arquivo/xdg/quorel/Logs").string()},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    try {
      PastaDeLogs(c.Escolhida, Em("arquivo/programa"));
      ADD_FAILURE() << "no exception";
    } catch (const EVerificacao& e) {
      EXPECT_EQ(e.what(), c.Mensagem);
    }
  }
}

// The logs hold every request and reply: the folders made for them are the user's alone whatever the
// umask, and Quorel's own (the data folder and its Logs) are tightened when an earlier release left
// them open; a folder the user chose keeps the permissions the user gave it.
TEST_F(PastaDeLogsTest, QuorelsOwnFoldersAreTheUsersAlone) {
  const mode_t antes = ::umask(022);
  const auto modo = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  const TVariavel xdg("XDG_DATA_HOME", Em("xdg").string());
  // As an earlier release made them under a umask of 022.
  const fs::perms aberta = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
  for (const char* p : {"xdg/quorel/Logs", "minha/Logs"}) fs::create_directories(Em(p));
  for (const char* p : {"xdg/quorel", "xdg/quorel/Logs", "minha/Logs"}) fs::permissions(Em(p), aberta);

  EXPECT_EQ(PastaDeLogs("", Em("usr/bin")), Em("xdg/quorel/Logs"));
  EXPECT_EQ(PastaDeLogs("", Em("programa")), Em("programa/Logs"));
  EXPECT_EQ(PastaDeLogs(Em("nova/Logs").string(), Em("usr/bin")), Em("nova/Logs"));
  EXPECT_EQ(PastaDeLogs(Em("minha/Logs").string(), Em("usr/bin")), Em("minha/Logs"));
  ::umask(antes);
  for (const char* p : {"xdg/quorel", "xdg/quorel/Logs", "programa/Logs", "nova", "nova/Logs"})
    EXPECT_EQ(modo(Em(p)), fs::perms::owner_all) << p;
  EXPECT_EQ(modo(Em("minha/Logs")), aberta) << "the user's own choice";
}

}  // namespace
}  // namespace quorel
