#pragma once
// The one owner style for a C library's handle: a std::unique_ptr whose deleter calls the
// library's own free function, noexcept. Each library's kit (OpenSSLPtr.h, Curl.h,
// assinatura/BibliotecasXml.h) names its handles with it, so nothing is ever freed by hand.

#include <memory>

namespace quorel {

template <typename T, void (*Liberar)(T*)>
struct TLiberadorC {
  void operator()(T* p) const noexcept { Liberar(p); }
};

// U: the handle type held (T, or a type that converts to T*, as char* to void*).
template <typename T, void (*Liberar)(T*), typename U = T>
using UniqueC = std::unique_ptr<U, TLiberadorC<T, Liberar>>;

}  // namespace quorel
