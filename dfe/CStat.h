#pragma once
// Which reply status codes mean a confirmed, processed or cancelled document, by family.

#include <algorithm>
#include <initializer_list>

namespace quorel {

namespace detalhe {
constexpr bool Entre(int valor, std::initializer_list<int> codigos) {
  return std::find(codigos.begin(), codigos.end(), valor) != codigos.end();
}
}  // namespace detalhe

constexpr bool cStatConfirmadoNFe(int v) {
  return detalhe::Entre(v, {100, 110, 150, 301, 302, 303});
}
constexpr bool cStatProcessadoNFe(int v) {
  return detalhe::Entre(v, {100, 110, 150, 301, 302, 303});
}
constexpr bool cStatConfirmadoCTeMDFe(int v) {
  return detalhe::Entre(v, {100, 150});
}
constexpr bool cStatProcessadoCTeMDFe(int v) {
  return detalhe::Entre(v, {100, 110, 150, 301, 302});
}
constexpr bool cStatCanceladoDFe(int v) {
  return detalhe::Entre(v, {101, 151, 155});
}

}  // namespace quorel
