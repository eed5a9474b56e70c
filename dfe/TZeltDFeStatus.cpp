/*
 * Builds the about text of the status-only components from their model name and QUOREL_VERSAO.
 */
#include "dfe/TZeltDFeStatus.h"

namespace quorel {

std::string SobreComponenteStatus(std::string_view Modelo) {
  return "Zelt" + std::string(Modelo) + " Ver: " QUOREL_VERSAO;
}

}  // namespace quorel
