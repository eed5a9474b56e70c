#pragma once
// Asks a state treasury whether its CT-e services are in operation.

#include "dfe/TCTeWebService.h"
#include "dfe/status/TStatusServicoFamilia.h"
#include "status/cte/TConsStatServ.h"
#include "status/cte/TRetConsStatServ.h"

namespace quorel {

class TCTeStatusServico
    : public TStatusServicoFamilia<TCTeWebService, cte::TConsStatServ, cte::TRetConsStatServ,
                                   TStatusZeltCTe::stCTeStatusServico, TLayOutCTe::LayCTeStatusServico> {
 public:
  explicit TCTeStatusServico(TZeltCTe& AOwner);

 protected:
  void DefinirServicoEAction() override;
  // The receipt time is taken as the server wrote it.
  std::span<const std::string_view> NomesDoResultado() const override;
};

}  // namespace quorel
