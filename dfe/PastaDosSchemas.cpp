/*
 * Returns the schema root with a final separator: the "Schemas" folder beside the program folder
 * when it exists, else the installed folder reached by a relative step from it, else the first
 * folder all the same.
 */
#include "dfe/PastaDosSchemas.h"

#include <filesystem>

#include "xml/Texto.h"

#ifndef QUOREL_SCHEMAS_INSTALADOS
// Relative to the installed program's folder; the build passes the real layout.
#define QUOREL_SCHEMAS_INSTALADOS "../share/quorel/Schemas"
#endif

namespace quorel {

std::string PastaDosSchemas() {
  return PastaDosSchemas(PastaDoPrograma());
}

std::string PastaDosSchemas(const std::string& pastaDoPrograma) {
  const std::string aoLado = ComBarraFinal(pastaDoPrograma) + "Schemas";
  std::error_code erro;
  // The error_code overload fills erro instead of raising, so a failed check counts as no folder.
  if (!std::filesystem::is_directory(aoLado, erro)) {
    // lexically_normal folds the ".." steps of the relative installed path without touching the
    // disk.
    const auto instalada = (std::filesystem::path(ComBarraFinal(pastaDoPrograma)) / QUOREL_SCHEMAS_INSTALADOS)
                               .lexically_normal();
    if (std::filesystem::is_directory(instalada, erro)) return ComBarraFinal(instalada.string());
  }
  return ComBarraFinal(aoLado);
}

}  // namespace quorel
