/*
 * Creates the NF-e status call object for the same owner along with the collection, and passes the
 * notification handler on to it.
 */
#include "dfe/nfe/TWebServices.h"

#include "dfe/status/TNFeStatusServico.h"

namespace quorel::nfe {

TWebServices::TWebServices(TZeltNFe& AOwner)
    : FOwner(AOwner), FStatusServico(std::make_unique<TNFeStatusServico>(AOwner)) {}

TWebServices::~TWebServices() = default;

void TWebServices::SetOnExibirMensagem(const TDFeExibirMensagem& v) {
  FStatusServico->SetOnExibirMensagem(v);
}

}  // namespace quorel::nfe
