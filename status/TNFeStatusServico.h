#pragma once
// Asks a state treasury whether its NF-e (model 55) or NFC-e (model 65) services are in
// operation. The component's Geral.ModeloDF chooses the part of the address table.

#include "dfe/TNFeWebService.h"
#include "status/TCamposStatusServico.h"

namespace quorel {

class TNFeStatusServico : public TNFeWebService, public TCamposStatusServico {
 public:
  explicit TNFeStatusServico(TZeltNFe& AOwner);

  void Clear() override;

 protected:
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;

 private:
  // The shared SVRS authoriser may answer an hour off outside daylight-saving time.
  TDataHora CorrigirRecebimento(TDataHora dhRecbto) const;
};

}  // namespace quorel
