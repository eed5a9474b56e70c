#pragma once
// Run-time class names for the messages that name the class of the object that failed.

#include <string>
#include <typeinfo>

namespace quorel {

// The unqualified class name of the type ("TDFeSSLClass" for quorel::TDFeSSLClass).
std::string NomeClasse(const std::type_info& tipo);

// The run-time class name of the object.
template <typename T>
std::string NomeClasseDe(const T& objeto) {
  return NomeClasse(typeid(objeto));
}

}  // namespace quorel
