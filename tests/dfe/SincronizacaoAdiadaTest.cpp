// Log files synced off the call's path: every file handed over is whole on disk and closed when
// Concluir returns, a failure is reported once with the file's name, and no two run at once.
#include "dfe/SincronizacaoAdiada.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "dfe/ArquivoNovo.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;

std::string Ler(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::size_t DescritoresAbertos() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(SincronizacaoAdiada, ArquivosEntreguesEstaoInteirosEFechadosAoConcluir) {
  teste::TPastaTemporaria pasta;
  const std::size_t antes = DescritoresAbertos();
  TSincronizacaoAdiada sinc;
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(CriarArquivoNovo(pasta.Texto() + std::to_string(i) + ".xml", std::string(1000 + i, 'x')));
  // A name claimed is still refused while its file waits for the disk.
  EXPECT_FALSE(CriarArquivoNovo(pasta.Texto() + "0.xml", "outro"));
  sinc.Concluir();
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(Ler(pasta.Texto() + std::to_string(i) + ".xml").size(), 1000u + i) << i;
  // Every file handed over was closed.
  EXPECT_EQ(DescritoresAbertos(), antes);
}

TEST(SincronizacaoAdiada, UmaDeCadaVezNoProcesso) {
  {
    TSincronizacaoAdiada primeira;
    EXPECT_THROW(TSincronizacaoAdiada segunda, std::logic_error);
  }
  EXPECT_NO_THROW(TSincronizacaoAdiada depois);
  // None alive: the file is synced by its creator, and nothing is pending anywhere.
  teste::TPastaTemporaria pasta;
  EXPECT_TRUE(CriarArquivoNovo(pasta.Texto() + "a.xml", "abc"));
  EXPECT_EQ(Ler(pasta.Texto() + "a.xml"), "abc");
  EXPECT_NO_THROW(TSincronizacaoAdiada::ConcluirAtiva());
}

TEST(SincronizacaoAdiada, FalhaDizOArquivoUmaVezERemoveOIncompleto) {
  teste::TPastaTemporaria pasta;
  const std::string nome = pasta.Texto() + "20261213000000-sta.xml";
  std::ofstream(nome) << "<retConsStatServ/>";
  // A pipe cannot be synced (EINVAL): the file it stands for is not known to be on disk.
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  ::close(tubo[0]);
  TSincronizacaoAdiada sinc;
  ASSERT_TRUE(TSincronizacaoAdiada::Entregar(tubo[1], nome));
  try {
    sinc.Concluir();
    ADD_FAILURE() << "Concluir não acusou a falha";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("Erro ao salvar. " + nome), std::string::npos) << e.what();
    EXPECT_EQ(e.code().value(), EINVAL);
  }
  EXPECT_FALSE(fs::exists(nome));
  EXPECT_NO_THROW(sinc.Concluir());  // told once
}

}  // namespace
}  // namespace quorel
