#pragma once
// The NFCom component (model 62, telecommunications), asked for its status service only.

#include "dfe/TZeltDFeStatus.h"
#include "status/nfcom/TRetConsStatServ.h"

namespace quorel {

struct TTracosNFCom
    : TTracosStatus<nfcom::TConsStatServ, nfcom::TRetConsStatServ, TLayOutNFCom::LayNFComStatusServico,
                    TVersaoNFCom::ve100, ServicoNFCom, VersaoNFComParaNumero> {
  static constexpr std::string_view kModelo = "NFCom";
};

using TConfiguracoesNFCom = TConfiguracoesStatus<TTracosNFCom>;
using TZeltNFCom = TZeltDFeStatus<TTracosNFCom>;

}  // namespace quorel
