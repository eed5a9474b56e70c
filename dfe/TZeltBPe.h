#pragma once
// The BPe component (model 63, passenger transport; BP-e TM and TA share it), asked for its status service
// only.

#include "dfe/TZeltDFeStatus.h"
#include "status/bpe/TRetConsStatServ.h"

namespace quorel {

struct TTracosBPe : TTracosStatus<bpe::TConsStatServ, bpe::TRetConsStatServ, TLayOutBPe::LayBPeStatusServico,
                                  TVersaoBPe::ve100, ServicoBPe, VersaoBPeParaNumero> {
  static constexpr std::string_view kModelo = "BPe";
};

using TConfiguracoesBPe = TConfiguracoesStatus<TTracosBPe>;
using TZeltBPe = TZeltDFeStatus<TTracosBPe>;

}  // namespace quorel
