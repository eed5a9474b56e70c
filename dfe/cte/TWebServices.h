#pragma once
// The CTe component's web-service call objects, one per service, created with the collection and
// freed with it. Only the status service is provided.

#include <memory>

#include "dfe/TDFeWebService.h"

namespace quorel {
class TZeltCTe;
class TCTeStatusServico;
}  // namespace quorel

namespace quorel::cte {

class TWebServices {
 public:
  explicit TWebServices(TZeltCTe& AOwner);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TZeltCTe& Owner() const { return FOwner; }
  TCTeStatusServico& StatusServico() const { return *FStatusServico; }

  // Installs the blocking notification of every call object (see TDFeWebService::FazerLog).
  void SetOnExibirMensagem(const TDFeExibirMensagem& v);

 private:
  TZeltCTe& FOwner;
  std::unique_ptr<TCTeStatusServico> FStatusServico;
};

}  // namespace quorel::cte
