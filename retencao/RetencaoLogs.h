#pragma once
// Retention of the Logs folder, so that a watch left for a year does not run a disk out of inodes: a
// day's request and reply files are packed into one archive per folder and day ("20261211.zip", which
// every desktop opens) once all of them are more than a day old, and archives older than the days to
// keep are deleted. Only this system's own file names are touched, in the family folders right under
// Logs and the UF folders inside them (the panorama's); a symbolic link is never followed, nor anything else
// removed. Each call does bounded work, so a first pass over a year of loose files is spread over several
// rounds.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "xml/DataHora.h"

namespace quorel::retencao {

inline constexpr unsigned kDiasManterLogs = 90;
inline constexpr std::size_t kArquivosPorPasso = 2000;

struct TOpcoesRetencaoLogs {
  unsigned ManterDias = kDiasManterLogs;        // archives of days older than this are deleted; 0 keeps all
  std::size_t MaxArquivos = kArquivosPorPasso;  // loose files packed in one call at most
};

struct TResultadoRetencaoLogs {
  std::size_t Empacotados = 0;      // loose files now inside an archive (and removed)
  std::size_t Apagados = 0;         // archives deleted
  bool Pendente = false;            // the bound was reached: more to pack on the next call
  std::vector<std::string> Avisos;  // what could not be done, one line each; the rest went on
};

// Applies the rule at `agora` (local time). Never raises for a file or folder it cannot handle: it is
// left as it was and told in Avisos; raises only for memory.
TResultadoRetencaoLogs AplicarRetencaoLogs(const std::filesystem::path& pastaLogs, TDataHora agora,
                                           const TOpcoesRetencaoLogs& opcoes = {});

}  // namespace quorel::retencao
