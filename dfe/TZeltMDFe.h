#pragma once
// The MDF-e component.

#include "dfe/TConfiguracoesMDFe.h"
#include "dfe/TZeltDFeFamilia.h"

namespace quorel {

enum class TStatusZeltMDFe {
  stMDFeIdle,
  stMDFeStatusServico,
  stMDFeRecepcao,
  stMDFeRetRecepcao,
  stMDFeConsulta,
  stMDFeRecibo,
  stMDFeEmail,
  stMDFeEvento,
  stMDFeDistDFeInt,
  stMDFeEnvioWebService
};

class TZeltMDFe : public TZeltDFeFamilia<TStatusZeltMDFe, TConfiguracoesMDFe> {
 public:
  TZeltMDFe();
  ~TZeltMDFe() override;

  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;

  static bool cStatConfirmado(int AValue);
  static bool cStatProcessado(int AValue);
  static bool cStatCancelado(int AValue);

 protected:
  std::string LerAbout() const override;

 private:
  // The web-service collection joins here, created after Construir() and freed before the base.
};

}  // namespace quorel
