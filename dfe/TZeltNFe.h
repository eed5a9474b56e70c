#pragma once
// The NF-e component: NF-e (model 55) or NFC-e (model 65) by Configuracoes.Geral.ModeloDF.

#include "dfe/TConfiguracoesNFe.h"
#include "dfe/TZeltDFeFamilia.h"
#include "dfe/nfe/TWebServices.h"

namespace quorel {

enum class TStatusZeltNFe {
  stIdle,
  stNFeStatusServico,
  stNFeRecepcao,
  stNFeRetRecepcao,
  stNFeConsulta,
  stNFeCancelamento,
  stNFeInutilizacao,
  stNFeRecibo,
  stNFeCadastro,
  stNFeEmail,
  stNFeCCe,
  stNFeEvento,
  stConsNFeDest,
  stDownloadNFe,
  stAdmCSCNFCe,
  stDistDFeInt,
  stEnvioWebService
};

class TZeltNFe : public TZeltDFeFamilia<TStatusZeltNFe, TConfiguracoesNFe> {
 public:
  TZeltNFe();
  ~TZeltNFe() override;

  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;

  nfe::TWebServices& WebServices() const { return *FWebServices; }

  // --- service address table (TZeltNFeParams.cpp) ---
  using TZeltDFe::LerServicoDeParams;
  using TZeltDFe::LerVersaoDeParams;
  // URL and effective version of a service for the configured model, UF or contingency authoriser,
  // environment and layout version.
  void LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL);
  // The effective version for the configured UF, as text ("3.10").
  std::string LerVersaoDeParams(TLayOut LayOutServico);
  std::string NomeServicoToNomeSchema(const std::string& NomeServico) const override;

  static bool CstatConfirmada(int AValue);
  static bool CstatProcessado(int AValue);
  static bool CstatCancelada(int AValue);

 protected:
  std::string LerAbout() const override;

 private:
  // Created after Construir(), so the call objects find the configuration and facade; freed
  // before the base.
  std::unique_ptr<nfe::TWebServices> FWebServices;
};

}  // namespace quorel
