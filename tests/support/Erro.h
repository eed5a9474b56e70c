#pragma once
// The message a call raises, for tests that compare it with the system's text.

#include <exception>
#include <functional>
#include <string>

namespace quorel::teste {

// What `f` raised, or "(nenhum erro)" when it returned.
inline std::string Erro(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nenhum erro)";
}

}  // namespace quorel::teste
