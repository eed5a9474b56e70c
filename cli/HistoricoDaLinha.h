#pragma once
// The command line's side of the history: where it is, the one warning on stderr when it cannot be
// kept, and the `historico` report (table, JSON, CSV, picture).

#include <filesystem>
#include <iosfwd>

#include "cli/OpcoesLinha.h"
#include "historico/TGravadorHistorico.h"

namespace quorel::cli {

// --historico, else the user's default file. Raises what finding the home folder raises.
std::filesystem::path ArquivoHistorico(const TOpcoesLinha& o);

// The recorder of a run: off with --sem-historico; its one warning goes to `avisos` (stderr), so the
// output on stdout and the exit code stay as they are.
historico::TGravadorHistorico GravadorDaLinha(const TOpcoesLinha& o, std::ostream& avisos);

// quorel-status historico. Raises EArgumento for a bad window or a history that cannot be read.
int ExecutarHistorico(const TOpcoesLinha& o, std::ostream& saida);

}  // namespace quorel::cli
