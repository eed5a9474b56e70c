#pragma once
// The versions of the libraries the program runs with (as loaded, not as compiled against), for
// the front ends' --version.

#include <string>

namespace quorel {

// "OpenSSL 3.0.x ...; libcurl 7.88.1; libxml2 2.9.14; xmlsec1 1.2.37". Never raises.
std::string VersoesBibliotecas();

}  // namespace quorel
