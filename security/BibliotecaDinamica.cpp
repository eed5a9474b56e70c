/*
 * Wraps dlopen and dlsym and turns each failure into EBibliotecaDinamica, using the loader's
 * message when dlerror has one and a fallback text when it has none.
 */
#include "security/BibliotecaDinamica.h"

#include <dlfcn.h>

namespace quorel {

namespace {

std::string TextoDoCarregador(const std::string& padrao) {
  const char* motivo = ::dlerror();
  return motivo ? std::string(motivo) : padrao;
}

}  // namespace

TBibliotecaDinamica::TBibliotecaDinamica(std::string nome)
    : FNome(std::move(nome)), FHandle(::dlopen(FNome.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
  if (!FHandle) throw EBibliotecaDinamica(TextoDoCarregador(FNome + ": não foi possível carregar"));
}

void* TBibliotecaDinamica::Simbolo(const char* nome) const {
  ::dlerror();  // a stale text must not be taken for this lookup's
  // A null result is taken as missing, so a symbol whose address is null cannot be resolved.
  void* simbolo = ::dlsym(FHandle, nome);
  if (!simbolo)
    throw EBibliotecaDinamica(FNome + " sem " + nome + " (" + TextoDoCarregador("símbolo ausente") + ")");
  return simbolo;
}

}  // namespace quorel
