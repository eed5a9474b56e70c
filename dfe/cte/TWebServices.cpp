/*
 * Creates the CT-e status call object for the same owner along with the collection, and passes the
 * notification handler on to it.
 */
#include "dfe/cte/TWebServices.h"

#include "dfe/status/TCTeStatusServico.h"

namespace quorel::cte {

TWebServices::TWebServices(TZeltCTe& AOwner)
    : FOwner(AOwner), FStatusServico(std::make_unique<TCTeStatusServico>(AOwner)) {}

TWebServices::~TWebServices() = default;

void TWebServices::SetOnExibirMensagem(const TDFeExibirMensagem& v) {
  FStatusServico->SetOnExibirMensagem(v);
}

}  // namespace quorel::cte
