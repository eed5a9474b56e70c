#pragma once
// Asks the MDF-e authoriser whether its services are in operation.

#include "dfe/TMDFeWebService.h"
#include "dfe/status/TStatusServicoFamilia.h"
#include "status/mdfe/TConsStatServ.h"
#include "status/mdfe/TRetConsStatServ.h"

namespace quorel {

class TMDFeStatusServico
    : public TStatusServicoFamilia<TMDFeWebService, mdfe::TConsStatServ, mdfe::TRetConsStatServ,
                                   TStatusZeltMDFe::stMDFeStatusServico, TLayOutMDFe::LayMDFeStatusServico> {
 public:
  explicit TMDFeStatusServico(TZeltMDFe& AOwner);

 protected:
  void DefinirServicoEAction() override;
  // The receipt time is taken as the server wrote it.
  std::span<const std::string_view> NomesDoResultado() const override;
};

}  // namespace quorel
