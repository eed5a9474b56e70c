#pragma once
// The MDFe component's web-service call objects, one per service, created with the collection and
// freed with it. Only the status service is provided.

#include <memory>

#include "dfe/TDFeWebService.h"

namespace quorel {
class TZeltMDFe;
class TMDFeStatusServico;
}  // namespace quorel

namespace quorel::mdfe {

class TWebServices {
 public:
  explicit TWebServices(TZeltMDFe& AOwner);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TZeltMDFe& Owner() const { return FOwner; }
  TMDFeStatusServico& StatusServico() const { return *FStatusServico; }

  // Installs the blocking notification of every call object (see TDFeWebService::FazerLog).
  void SetOnExibirMensagem(const TDFeExibirMensagem& v);

 private:
  TZeltMDFe& FOwner;
  std::unique_ptr<TMDFeStatusServico> FStatusServico;
};

}  // namespace quorel::mdfe
