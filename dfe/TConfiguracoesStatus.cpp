/*
 * Copies the base Arquivos settings and, from a status-only source, its event folder too.
 */
#include "dfe/TConfiguracoesStatus.h"

namespace quorel {

void TArquivosConfStatus::Assign(const TArquivosConf& DeArquivosConf) {
  TArquivosConf::Assign(DeArquivosConf);
  if (const auto* de = dynamic_cast<const TArquivosConfStatus*>(&DeArquivosConf))
    FPathEvento = de->FPathEvento;
}

}  // namespace quorel
