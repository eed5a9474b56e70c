#pragma once
// The CT-e component (CT-e model 57 or CT-e OS model 67).

#include "dfe/TConfiguracoesCTe.h"
#include "dfe/TZeltDFeFamilia.h"
#include "dfe/cte/TWebServices.h"

namespace quorel {

enum class TStatusZeltCTe {
  stCTeIdle,
  stCTeStatusServico,
  stCTeRecepcao,
  stCTeRetRecepcao,
  stCTeConsulta,
  stCTeCancelamento,
  stCTeInutilizacao,
  stCTeRecibo,
  stCTeCadastro,
  stCTeEmail,
  stCTeCCe,
  stCTeEvento,
  stCTeDistDFeInt,
  stCTeEnvioWebService
};

class TZeltCTe : public TZeltDFeFamilia<TStatusZeltCTe, TConfiguracoesCTe> {
 public:
  TZeltCTe();
  ~TZeltCTe() override;

  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;

  cte::TWebServices& WebServices() const { return *FWebServices; }

  // --- service address table (TZeltCTeParams.cpp) ---
  using TZeltDFe::LerServicoDeParams;
  using TZeltDFe::LerVersaoDeParams;
  // URL and effective version of a service for the configured model, UF or contingency authoriser,
  // environment and layout version.
  void LerServicoDeParams(TLayOutCTe LayOutServico, double& Versao, std::string& URL);
  // The effective version for the configured UF, as text ("3.10").
  std::string LerVersaoDeParams(TLayOutCTe LayOutServico);
  std::string NomeServicoToNomeSchema(const std::string& NomeServico) const override;

  static bool cStatConfirmado(int AValue);
  static bool cStatProcessado(int AValue);
  static bool cStatCancelado(int AValue);

 protected:
  std::string LerAbout() const override;

 private:
  // Created after Construir(), so the call objects find the configuration and facade; freed
  // before the base.
  std::unique_ptr<cte::TWebServices> FWebServices;
};

}  // namespace quorel
