#pragma once
// A shared library opened when first needed instead of at start-up, for the libraries only some
// runs use (the PKCS#11 glue for tokens, the PNG drawing stack): every library the program is linked
// with is loading time of every status call.

#include <stdexcept>
#include <string>

namespace quorel {

// The library could not be opened, or lacks a function; the text names the library and carries the
// loader's own words.
class EBibliotecaDinamica : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBibliotecaDinamica {
 public:
  // Opens the library (and what it needs) with every symbol bound now; it stays loaded for the
  // process's life, as libraries that register types or hold module state must. Raises
  // EBibliotecaDinamica when the loader refuses it.
  explicit TBibliotecaDinamica(std::string nome);

  // Points destino at the function called nome, searched in the library and in what it loaded.
  // F is the declared function's pointer type (decltype(&funcao)), so calls keep their checked
  // signature. Raises EBibliotecaDinamica when the symbol is missing.
  template <typename F>
  void Resolver(F& destino, const char* nome) const {
    destino = reinterpret_cast<F>(Simbolo(nome));
  }

 private:
  void* Simbolo(const char* nome) const;

  std::string FNome;
  void* FHandle;  // never closed: RTLD_NODELETE keeps the library anyway
};

}  // namespace quorel
