#pragma once
// The MDF-e component.

#include "dfe/TConfiguracoesMDFe.h"
#include "dfe/TZeltDFeFamilia.h"
#include "dfe/mdfe/TWebServices.h"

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

  mdfe::TWebServices& WebServices() const { return *FWebServices; }

  // --- service address table (TZeltMDFeParams.cpp) ---
  using TZeltDFe::LerServicoDeParams;
  using TZeltDFe::LerVersaoDeParams;
  // URL and effective version of a service for the configured model, UF,
  // environment and layout version.
  void LerServicoDeParams(TLayOutMDFe LayOutServico, double& Versao, std::string& URL);
  // The effective version for the configured UF, as text ("3.10").
  std::string LerVersaoDeParams(TLayOutMDFe LayOutServico);
  std::string NomeServicoToNomeSchema(const std::string& NomeServico) const override;

  static bool cStatConfirmado(int AValue);
  static bool cStatProcessado(int AValue);
  static bool cStatCancelado(int AValue);

 protected:
  std::string LerAbout() const override;

 private:
  // Created after Construir(), so the call objects find the configuration and facade; freed
  // before the base.
  std::unique_ptr<mdfe::TWebServices> FWebServices;
};

}  // namespace quorel
