// What the programs do for themselves: per-user folders from the account's home even without HOME,
// never a shared folder, and no core dump that could hold a password.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "security/ProtecaoProcesso.h"
#include "security/TArmazemCertificados.h"
#include "tests/support/VariavelAmbiente.h"
#include "verificacao/PastaDeLogs.h"
#include "xml/Excecoes.h"
#include "xml/PastaPessoal.h"

namespace quorel::cli {
namespace {

// Runs f in a child process and returns its exit status (f returns the status).
int NoFilho(const std::function<int()>& f) {
  // The child calls _exit with f's result, so it skips atexit handlers and the gtest state it
  // inherited from the parent.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(f());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives 100, which differs from every code the child functions
  // return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

using teste::TVariavel;

std::string HomeDaConta() {
  const passwd* pw = ::getpwuid(::getuid());
  // getpwuid returns null when the uid has no passwd entry; the empty string then fails the ASSERT
  // in the first test.
  return pw ? pw->pw_dir : "";
}

TEST(Processo, WithoutHomeTheFoldersComeFromTheAccountNeverFromATemporaryFolder) {
  ASSERT_FALSE(HomeDaConta().empty());
  const TVariavel dados("XDG_DATA_HOME", std::nullopt);
  // HOME unset, empty and relative must all fall back to the passwd home directory.
  for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>(""),
                                                 std::optional<std::string>("relativa")}) {
    SCOPED_TRACE(home.value_or("(sem HOME)"));
    const TVariavel h("HOME", home);
    EXPECT_EQ(PastaPessoal(), HomeDaConta());
    EXPECT_EQ(PastaDadosUsuario(), HomeDaConta() + "/.local/share/quorel");
    EXPECT_EQ(TOpcoesArmazem::DoAmbiente().PastaPKCS12, HomeDaConta() + "/.local/share/quorel/certificados/");
  }
  // An absolute HOME is used as given instead of the passwd entry.
  const TVariavel h("HOME", "/home/outra");
  EXPECT_EQ(PastaDadosUsuario(), "/home/outra/.local/share/quorel");
}

TEST(Processo, AnAccountWithoutHomeIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to take an uid that has no account";
  const int r = NoFilho([] {
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    // Code 10 means the uid could not be taken or already has an account, so the test ran under
    // the wrong conditions; 11 and 12 mean PastaDadosUsuario did not refuse as required.
    if (::setuid(54321) != 0 || ::getpwuid(54321)) return 10;
    try {
      PastaDadosUsuario();
      return 11;
    } catch (const EZeltDFeException& e) {
      return std::string(e.what()).find("Pasta pessoal do usuário desconhecida") == 0 ? 0 : 12;
    }
  });
  EXPECT_EQ(r, 0);
}

TEST(Processo, CoreDumpsAreOffAfterStart) {
  const int r = NoFilho([] {
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    DesligarDespejoDeMemoria();
    rlimit core{};
    // Both the soft and the hard core limit must be zero, so the process cannot raise the limit
    // again.
    if (::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0) return 10;
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 11;
  });
  EXPECT_EQ(r, 0);
}

}  // namespace
}  // namespace quorel::cli
