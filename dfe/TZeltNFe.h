#pragma once
// The NF-e component: NF-e (model 55) or NFC-e (model 65) by Configuracoes.Geral.ModeloDF.

#include "dfe/TConfiguracoesNFe.h"
#include "dfe/TZeltDFeFamilia.h"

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

  static bool CstatConfirmada(int AValue);
  static bool CstatProcessado(int AValue);
  static bool CstatCancelada(int AValue);

 protected:
  std::string LerAbout() const override;

 private:
  // The web-service collection joins here, created after Construir() and freed before the base.
};

}  // namespace quorel
