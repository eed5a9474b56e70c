#pragma once
// Asks a state treasury whether its CT-e services are in operation.

#include "dfe/TCTeWebService.h"
#include "status/TCamposStatusServico.h"

namespace quorel {

class TCTeStatusServico : public TCTeWebService, public TCamposStatusServico {
 public:
  explicit TCTeStatusServico(TZeltCTe& AOwner);

  void Clear() override;

 protected:
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;
};

}  // namespace quorel
