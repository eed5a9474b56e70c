/*
 * Creates the MDF-e status call object for the same owner along with the collection, and passes
 * the notification handler on to it.
 */
#include "dfe/mdfe/TWebServices.h"

#include "dfe/status/TMDFeStatusServico.h"

namespace quorel::mdfe {

TWebServices::TWebServices(TZeltMDFe& AOwner)
    : FOwner(AOwner), FStatusServico(std::make_unique<TMDFeStatusServico>(AOwner)) {}

TWebServices::~TWebServices() = default;

void TWebServices::SetOnExibirMensagem(const TDFeExibirMensagem& v) {
  FStatusServico->SetOnExibirMensagem(v);
}

}  // namespace quorel::mdfe
