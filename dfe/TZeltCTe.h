#pragma once
// The CT-e component (CT-e model 57 or CT-e OS model 67).

#include "dfe/TConfiguracoesCTe.h"
#include "dfe/TZeltDFeFamilia.h"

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
  // The web-service collection joins here, created after Construir() and freed before the base.
};

}  // namespace quorel
