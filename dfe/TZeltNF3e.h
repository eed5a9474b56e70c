#pragma once
// The NF3e component (model 66, electric energy), asked for its status service only.

#include "dfe/TZeltDFeStatus.h"
#include "status/nf3e/TRetConsStatServ.h"

namespace quorel {

struct TTracosNF3e
    : TTracosStatus<nf3e::TConsStatServ, nf3e::TRetConsStatServ, TLayOutNF3e::LayNF3eStatusServico,
                    TVersaoNF3e::ve100, ServicoNF3e, VersaoNF3eParaNumero> {
  static constexpr std::string_view kModelo = "NF3e";
};

using TConfiguracoesNF3e = TConfiguracoesStatus<TTracosNF3e>;
using TZeltNF3e = TZeltDFeStatus<TTracosNF3e>;

}  // namespace quorel
