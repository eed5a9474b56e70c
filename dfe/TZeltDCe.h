#pragma once
// The DCe component (model 99, content declaration), asked for its status service only.

#include "dfe/TZeltDFeStatus.h"
#include "status/dce/TRetConsStatServ.h"

namespace quorel {

struct TTracosDCe : TTracosStatus<dce::TConsStatServ, dce::TRetConsStatServ, TLayOutDCe::LayDCeStatusServico,
                                  TVersaoDCe::ve100, ServicoDCe, VersaoDCeParaNumero> {
  static constexpr std::string_view kModelo = "DCe";
};

using TConfiguracoesDCe = TConfiguracoesStatus<TTracosDCe>;
using TZeltDCe = TZeltDFeStatus<TTracosDCe>;

}  // namespace quorel
