/*
 * Checks AcharRecurso against the service-table files under the source tree's resources folder.
 * Each table is found by its name without the .ini extension, in any letter case, and must equal
 * the file byte for byte. Names that are close but not exact must not be found.
 */
#include "resources/Recursos.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/Arquivos.h"

namespace quorel {
namespace {

using teste::LerArquivo;

TEST(Recursos, ServiceTablesAreEmbeddedByteForByteAndFoundInAnyCase) {
  struct Caso {
    const char* nome;
    const char* arquivo;
  };
  const Caso casos[] = {
      {"ZeltNFeServicos", "ZeltNFeServicos.ini"},
      {"ZELTCTESERVICOS", "ZeltCTeServicos.ini"},
      {"zeltmdfeservicos", "ZeltMDFeServicos.ini"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto recurso = AcharRecurso(c.nome);
    ASSERT_TRUE(recurso.has_value());
    EXPECT_EQ(*recurso, LerArquivo(std::string(QUOREL_SOURCE_DIR) + "/resources/" + c.arquivo));
  }
}

TEST(Recursos, UnknownNamesAreNotFound) {
  // None of these may yield a value: the empty name, an unrelated name, a real file name with its
  // extension, and names one character longer or shorter than a real one.
  for (const char* nome : {"", "ZeltServicos", "ZeltNFeServicos.ini", "ZELTNFESERVICOSX", "ZELTNFESERVICO"}) {
    EXPECT_FALSE(AcharRecurso(nome).has_value()) << nome;
  }
}

}  // namespace
}  // namespace quorel
