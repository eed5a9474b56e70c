#pragma once
// The program's release number and the versions of the libraries it runs with, for --version and
// the window's caption. The library versions are asked of the libraries loaded at run time, not of
// the headers the build saw, so a security update of the system shows up without a rebuild.

#include <string>
#include <string_view>

namespace quorel {

// The project's release number ("1.0.0.0"), as the caption shows it after "Release: ". Never raises.
std::string VersaoDoProjeto();

// "<programa> <release>" and one line each for OpenSSL, libcurl and libxml2, every line ending in
// a line break. Never raises.
std::string TextoVersao(std::string_view programa);

}  // namespace quorel
