#pragma once
// The versions of the libraries the program runs with, for the front ends' --version: OpenSSL and
// libcurl as loaded; libxml2 and xmlsec1 as the signing library was built against (the status road
// does not load them).

#include <string>

namespace quorel {

// "OpenSSL 3.0.x ...; libcurl 7.88.1; libxml2 2.9.14; xmlsec1 1.2.37". Never raises.
std::string VersoesBibliotecas();

}  // namespace quorel
