// Local files a user names (PFX, password file, services INI) are read with a bound: a device, a
// pipe, a folder or an oversized file is refused with one line, before it is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cli/OpcoesLinha.h"
#include "cli/Senha.h"
#include "dfe/TZeltNFe.h"
#include "security/TArquivoPKCS12.h"
#include "tests/support/Erro.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel::cli {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder; the helpers build the inputs that must be refused
// inside it.
class ArquivosLocais : public ::testing::Test {
 protected:
  // A file of that size that takes no disk space.
  std::string Esparso(const char* nome, std::uintmax_t tamanho) const {
    const fs::path p = FPasta / nome;
    // Creates the file empty, then resize_file extends it, so the size check sees the full length
    // while almost nothing is written to disk.
    std::ofstream{p};
    fs::resize_file(p, tamanho);
    return p.string();
  }
  std::string Fifo() const {
    const fs::path p = FPasta / "fifo";
    // Creates a FIFO with no writer, so reading it as an ordinary file would block.
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
    return p.string();
  }
  std::string Pasta() const { return FPasta.string(); }

  teste::TPastaTemporaria FTemporaria;
  const fs::path FPasta = FTemporaria.Caminho();
};

using teste::Erro;

// Loads the services INI the way the program does: the path is given to the settings and LerParams
// reads it.
void LerServicos(const std::string& ini) {
  TZeltNFe nfe;
  nfe.Configuracoes().Arquivos().SetIniServicos(ini);
  nfe.Configuracoes().WebServices().LerParams();
}

TEST_F(ArquivosLocais, OversizedOrSpecialFilesAreRefusedWithOneLine) {
  struct TCaso {
    const char* Nome;
    std::function<void(const std::string&)> Ler;
    std::string Caminho;
    std::string Mensagem;
  };
  const auto pfx = [](const std::string& c) { LerArquivoBinario(c); };
  const auto senha = [](const std::string& c) { SenhaDeArquivo(c); };
  // 1 << 30 bytes is 1 GiB, over the 4 MB limit; 5 * 1024 is 5120 bytes, over 4 KB; 50 << 20 is 50
  // MiB, over 32 MB.
  const std::string pfxGrande = Esparso("grande.pfx", std::uintmax_t{1} << 30);
  const std::string senhaGrande = Esparso("senha", 5 * 1024);
  const std::string iniGrande = Esparso("servicos.ini", std::uintmax_t{50} << 20);
  const std::string fifo = Fifo();
  const std::vector<TCaso> casos = {
      {"PFX de 1 GB", pfx, pfxGrande, "Arquivo de certificado (PFX) recusado (maior que 4 MB): " + pfxGrande},
      {"PFX que é pasta", pfx, Pasta(),
       "Arquivo de certificado (PFX) recusado (não é um arquivo comum): " + Pasta()},
      {"PFX em /dev/zero", pfx, "/dev/zero",
       "Arquivo de certificado (PFX) recusado (não é um arquivo comum): /dev/zero"},
      {"senha em /dev/zero", senha, "/dev/zero",
       "Arquivo de senha recusado (não é um arquivo comum): /dev/zero"},
      {"senha num FIFO sem escritor", senha, fifo,
       "Arquivo de senha recusado (não é um arquivo comum): " + fifo},
      {"senha de 5 KB", senha, senhaGrande, "Arquivo de senha recusado (maior que 4 KB): " + senhaGrande},
      {"INI de 50 MB", LerServicos, iniGrande,
       "Arquivo de serviços (INI) recusado (maior que 32 MB): " + iniGrande},
      {"INI em /dev/zero", LerServicos, "/dev/zero",
       "Arquivo de serviços (INI) recusado (não é um arquivo comum): /dev/zero"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Erro returns the message the call fails with; each case must give exactly its one expected
    // line.
    EXPECT_EQ(Erro([&] { c.Ler(c.Caminho); }), c.Mensagem);
  }
}

// The first line, without its line break or a UTF-8 byte-order mark an editor put before it; blanks
// are the password's own.
TEST_F(ArquivosLocais, APasswordFileWithinTheBoundGivesItsFirstLine) {
  const fs::path p = FPasta / "senha";
  // The BOM is dropped only at the very start (the "s" case keeps it), spaces are kept, CRLF loses
  // both bytes, and 4096 bytes, right at the limit, are accepted.
  const std::pair<std::string, std::string> casos[] = {
      {"senha123\r\nsegunda linha\n", "senha123"},
      {"senha123", "senha123"},
      {"\xEF\xBB\xBFsenha123\r\n", "senha123"},
      {"\xEF\xBB\xBFsenha123", "senha123"},
      {"\xEF\xBB\xBF\n", ""},
      {" senha 123 \n", " senha 123 "},
      {"s\xEF\xBB\xBF\n", "s\xEF\xBB\xBF"},
      {std::string(4096, 'x'), std::string(4096, 'x')},
  };
  for (const auto& [conteudo, senha] : casos) {
    // Binary mode, so "\r\n" and the BOM bytes reach the file exactly as written.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << conteudo;
    EXPECT_EQ(SenhaDeArquivo(p.string()), senha) << conteudo.substr(0, 20);
  }
  // A missing file gives its own message, different from the refusals above.
  EXPECT_EQ(Erro([&] { SenhaDeArquivo((FPasta / "nao-existe").string()); }),
            "Não foi possível ler o arquivo de senha: " + (FPasta / "nao-existe").string());
}

}  // namespace
}  // namespace quorel::cli
