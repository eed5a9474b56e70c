#pragma once
// The program's version as the window's caption shows it.

#include <QString>

namespace quorel::app {

// The project version compiled in, as "a.b.c.d" (four numbers, missing ones as 0); empty when none
// was compiled in.
QString VersaoDoPrograma();
QString VersaoDoPrograma(const char* compilada);

// "quorel <version>" and the libraries it runs with, one per line, for --version.
QString TextoVersao();

}  // namespace quorel::app
