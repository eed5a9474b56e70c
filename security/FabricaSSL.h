#pragma once
// Which back end each SSLLib value selects.

#include <memory>

#include "security/TiposSSL.h"

namespace quorel {

class TDFeSSL;
class TDFeSSLClass;

// A new back end for the choice, owned by the caller and bound to the facade.
std::unique_ptr<TDFeSSLClass> CriarSSLClass(TSSLLib lib, TDFeSSL& dono);

}  // namespace quorel
