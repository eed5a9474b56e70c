// Libraries opened at run time: a function found keeps its declared type; a missing library or
// function raises with the loader's own text, naming what was missing.
#include "security/BibliotecaDinamica.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorel {
namespace {

TEST(BibliotecaDinamica, AFunctionFoundIsCalledThroughItsDeclaredType) {
  const TBibliotecaDinamica libc("libc.so.6");
  decltype(&std::strlen) tamanho = nullptr;
  libc.Resolver(tamanho, "strlen");
  ASSERT_NE(tamanho, nullptr);
  EXPECT_EQ(tamanho("Quorel"), 6u);
}

TEST(BibliotecaDinamica, WhatIsMissingIsNamedWithTheLoadersText) {
  struct Caso {
    const char* nome;
    const char* biblioteca;
    const char* simbolo;  // null: only open the library
    const char* esperado;
  } casos[] = {
      {"library absent", "libquorel-inexistente.so.9", nullptr, "libquorel-inexistente.so.9"},
      {"symbol absent", "libc.so.6", "quorel_funcao_inexistente",
       "libc.so.6 sem quorel_funcao_inexistente ("},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    try {
      const TBibliotecaDinamica b(c.biblioteca);
      void (*f)() = nullptr;
      if (c.simbolo) b.Resolver(f, c.simbolo);
      ADD_FAILURE() << "nothing raised";
    } catch (const EBibliotecaDinamica& e) {
      EXPECT_NE(std::string(e.what()).find(c.esperado), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace quorel
