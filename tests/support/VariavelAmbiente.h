#pragma once
// Sets (or unsets, with nullopt) an environment variable for one scope and puts the old value back.

#include <cstdlib>
#include <optional>
#include <string>

namespace quorel::teste {

class TVariavel {
 public:
  TVariavel(const char* nome, const std::optional<std::string>& valor) : FNome(nome) {
    if (const char* v = std::getenv(nome)) FAnterior = v;
    if (valor)
      ::setenv(nome, valor->c_str(), 1);
    else
      ::unsetenv(nome);
  }
  ~TVariavel() {
    if (FAnterior)
      ::setenv(FNome, FAnterior->c_str(), 1);
    else
      ::unsetenv(FNome);
  }
  TVariavel(const TVariavel&) = delete;
  TVariavel& operator=(const TVariavel&) = delete;

 private:
  const char* FNome;
  std::optional<std::string> FAnterior;
};

}  // namespace quorel::teste
