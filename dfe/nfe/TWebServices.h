#pragma once
// The NFe component's web-service call objects, one per service, created with the collection and
// freed with it. Only the status service is provided.

#include <memory>

#include "dfe/TDFeWebService.h"

namespace quorel {
class TZeltNFe;
class TNFeStatusServico;
}  // namespace quorel

namespace quorel::nfe {

class TWebServices {
 public:
  explicit TWebServices(TZeltNFe& AOwner);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TZeltNFe& Owner() const { return FOwner; }
  TNFeStatusServico& StatusServico() const { return *FStatusServico; }

  // Installs the blocking notification of every call object (see TDFeWebService::FazerLog).
  void SetOnExibirMensagem(const TDFeExibirMensagem& v);

 private:
  TZeltNFe& FOwner;
  std::unique_ptr<TNFeStatusServico> FStatusServico;
};

}  // namespace quorel::nfe
