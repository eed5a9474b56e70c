/*
 * Checks that AcharRecurso hands back embedded resources unchanged. One resource holds every byte
 * value from 0 to 255, twice over and in order, and must match exactly. The other comes from an
 * empty file and must be found but empty.
 */
#include "resources/Recursos.h"

#include <gtest/gtest.h>

#include <string>

namespace quorel {
namespace {

TEST(RecursosBytes, EveryByteValueSurvivesTheEmbedding) {
  std::string esperado;
  for (int volta = 0; volta < 2; ++volta)
    for (int b = 0; b < 256; ++b) esperado += static_cast<char>(b);

  const auto recurso = AcharRecurso("TodosOsBytes");
  ASSERT_TRUE(recurso.has_value());
  EXPECT_EQ(*recurso, esperado);
}

TEST(RecursosBytes, AnEmptyFileIsAnEmptyResource) {
  const auto recurso = AcharRecurso("vazio");
  ASSERT_TRUE(recurso.has_value());
  EXPECT_TRUE(recurso->empty());
}

}  // namespace
}  // namespace quorel
