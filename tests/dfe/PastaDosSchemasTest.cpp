#include "dfe/PastaDosSchemas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/support/PastaTemporaria.h"
#include "xml/Texto.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;

TEST(PastaDosSchemas, BesideTheProgramFirstThenTheInstalledFolder) {
  const teste::TPastaTemporaria pasta;
  const fs::path raiz = pasta.Caminho() / "prefixo";
  const std::string bin = (raiz / "bin").string();
  fs::create_directories(bin);

  // Neither exists: the folder beside the program, as the configuration defaults to.
  EXPECT_EQ(PastaDosSchemas(bin), bin + "/Schemas/");

  fs::create_directories(raiz / "share/quorel/Schemas/NFe");
  EXPECT_EQ(PastaDosSchemas(bin), (raiz / "share/quorel/Schemas").string() + "/");
  EXPECT_EQ(PastaDosSchemas(bin + "/"), (raiz / "share/quorel/Schemas").string() + "/");

  fs::create_directories(raiz / "bin/Schemas");
  EXPECT_EQ(PastaDosSchemas(bin), bin + "/Schemas/");
  fs::remove_all(raiz);

  // The test program itself runs from the build tree, where the build copies the schemas.
  EXPECT_EQ(PastaDosSchemas(), PastaDoPrograma() + "Schemas/");
  EXPECT_TRUE(fs::exists(PastaDosSchemas() + "NFe/consStatServ_v4.00.xsd"));
}

}  // namespace
}  // namespace quorel
