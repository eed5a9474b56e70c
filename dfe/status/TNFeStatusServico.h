#pragma once
// Asks a state treasury whether its NF-e (model 55) or NFC-e (model 65) services are in
// operation. The component's Geral.ModeloDF chooses the part of the address table.

#include "dfe/TNFeWebService.h"
#include "dfe/status/TStatusServicoFamilia.h"
#include "status/nfe/TConsStatServ.h"
#include "status/nfe/TRetConsStatServ.h"

namespace quorel {

class TNFeStatusServico
    : public TStatusServicoFamilia<TNFeWebService, nfe::TConsStatServ, nfe::TRetConsStatServ,
                                   TStatusZeltNFe::stNFeStatusServico, TLayOut::LayNfeStatusServico> {
 public:
  explicit TNFeStatusServico(TZeltNFe& AOwner);

 protected:
  void DefinirServicoEAction() override;
  bool TratarResposta() override;
  std::span<const std::string_view> NomesDoResultado() const override;

 private:
  // The shared SVRS authoriser may answer an hour off outside daylight-saving time.
  TDataHora CorrigirRecebimento(TDataHora dhRecbto) const;
};

}  // namespace quorel
