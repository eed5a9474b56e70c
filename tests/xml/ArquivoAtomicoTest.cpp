// Replacing a file whole: only a regular file is ever replaced (a device, a FIFO, a socket, a folder
// or a link at the target is refused and stays as it was), and the temporaries a killed writer left
// behind are cleaned by the next write.
#include "xml/ArquivoAtomico.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "tests/support/Arquivos.h"
#include "tests/support/Erro.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Descritor.h"
#include "xml/TipoCaminho.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;

// The names in the folder.
std::set<std::string> Nomes(const fs::path& pasta) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(pasta)) n.insert(e.path().filename().string());
  return n;
}

TEST(ArquivoAtomico, OnlyARegularFileIsReplaced) {
  teste::TPastaTemporaria pasta;
  const fs::path p = pasta.Caminho();
  { std::ofstream(p / "vitima") << "intacto"; }
  TDescritor soquete(::socket(AF_UNIX, SOCK_STREAM, 0));
  struct TCaso {
    const char* nome;
    std::function<void(const fs::path&)> criar;
    const char* tipo;
  };
  const TCaso casos[] = {
      {"FIFO", [](const fs::path& a) { ASSERT_EQ(::mkfifo(a.c_str(), 0600), 0); }, "um FIFO"},
      {"soquete",
       [&](const fs::path& a) {
         sockaddr_un s{};
         s.sun_family = AF_UNIX;
         a.string().copy(s.sun_path, sizeof s.sun_path - 1);
         ASSERT_EQ(::bind(soquete.Fd(), reinterpret_cast<sockaddr*>(&s), sizeof s), 0);
       },
       "um soquete"},
      {"link para um dispositivo", [](const fs::path& a) { fs::create_symlink("/dev/null", a); },
       "um link simbólico"},
      {"link para um arquivo", [&](const fs::path& a) { fs::create_symlink(p / "vitima", a); },
       "um link simbólico"},
      {"pasta", [](const fs::path& a) { fs::create_directory(a); }, "uma pasta"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path alvo = p / (std::string(c.nome) + ".prom");
    c.criar(alvo);
    const TTipoCaminho antes = TipoDoCaminho(alvo.string());
    EXPECT_EQ(teste::Erro([&] { GravarArquivoAtomico(alvo.string(), "novo\n", 0644); }),
              std::string("o destino é ") + c.tipo + ", não um arquivo comum; nada foi alterado");
    EXPECT_EQ(TipoDoCaminho(alvo.string()), antes);
  }
  EXPECT_EQ(teste::LerArquivo(p / "vitima"), "intacto");
  EXPECT_EQ(Nomes(p).size(), std::size(casos) + 1) << "a temporary was left behind";
  // A device node itself (as root, mknod): told apart without being written to.
  EXPECT_EQ(DestinoRecusado("/dev/null"), "é um dispositivo, não um arquivo comum; nada foi alterado");

  GravarArquivoAtomico((p / "vitima").string(), "novo\n", 0644);
  EXPECT_EQ(teste::LerArquivo(p / "vitima"), "novo\n");
  EXPECT_EQ(TipoDoCaminho((p / "vitima").string()), TTipoCaminho::tcArquivoComum);
}

// A writer killed between its temporary and the rename (kill -9 in a watch) leaves "<alvo>.tmp<n>";
// the next write of the target removes such files once no writer can still be using them, and
// nothing else.
TEST(ArquivoAtomico, TheNextWriteCleansWhatAKilledWriterLeft) {
  teste::TPastaTemporaria pasta;
  const fs::path p = pasta.Caminho();
  const auto antigo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  const auto criar = [&](const std::string& nome, bool velho) {
    { std::ofstream(p / nome) << "resto"; }
    if (velho) fs::last_write_time(p / nome, antigo);
  };
  criar("quorel.prom.tmp3141592653", true);   // left by a killed writer
  criar("quorel.prom.tmp2718281828", false);  // another writer's, under way
  criar("quorel.prom.tmpcopia", true);        // not of our naming
  criar("outro.prom.tmp1234", true);          // another target's
  fs::create_directory(p / "quorel.prom.tmp42");
  fs::last_write_time(p / "quorel.prom.tmp42", antigo);

  GravarArquivoAtomico((p / "quorel.prom").string(), "quorel_servico_em_operacao 1\n", 0644);

  EXPECT_EQ(Nomes(p),
            (std::set<std::string>{"quorel.prom", "quorel.prom.tmp2718281828", "quorel.prom.tmpcopia",
                                   "outro.prom.tmp1234", "quorel.prom.tmp42"}));
  EXPECT_EQ(teste::LerArquivo(p / "quorel.prom"), "quorel_servico_em_operacao 1\n");
}

}  // namespace
}  // namespace quorel
