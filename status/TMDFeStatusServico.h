#pragma once
// Asks the MDF-e authoriser whether its services are in operation.

#include "dfe/TMDFeWebService.h"
#include "status/TCamposStatusServico.h"

namespace quorel {

class TMDFeStatusServico : public TMDFeWebService, public TCamposStatusServico {
 public:
  explicit TMDFeStatusServico(TZeltMDFe& AOwner);

  void Clear() override;

 protected:
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;
};

}  // namespace quorel
