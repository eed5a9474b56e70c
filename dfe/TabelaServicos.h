#pragma once
// Parsed service address tables shared by the whole process: every component that loads the same
// table text (the same INI file, or the embedded table) reads one parsed copy. The copy is
// immutable and lives while any component holds it.

#include <memory>
#include <string>
#include <string_view>

#include "xml/TMemIni.h"

namespace quorel {

// The table parsed from texto, named nomeArquivo (TMemIni::NomeArquivo); parsed once for each
// distinct (name, text) held at the same time. Safe to call from any thread; never raises but
// std::bad_alloc.
std::shared_ptr<const TMemIni> TabelaDeServicos(const std::string& nomeArquivo, std::string_view texto);

// A services INI file's text as UTF-8 (LerTextoDeArquivo), read and decoded once per process while
// the file keeps its size and modification time: the panorama's components all load the same file.
// Raises as LerTextoDeArquivo.
std::shared_ptr<const std::string> TextoDeServicos(const std::string& arquivo);

}  // namespace quorel
