#pragma once
// The NF-e component: NF-e (model 55) or NFC-e (model 65) by Configuracoes.Geral.ModeloDF.

#include "dfe/TConfiguracoesNFe.h"
#include "dfe/TZeltDFe.h"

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

class TZeltNFe : public TZeltDFe {
 public:
  TZeltNFe();
  ~TZeltNFe() override;

  TConfiguracoesNFe& Configuracoes() const { return static_cast<TConfiguracoesNFe&>(*FPConfiguracoes); }

  TStatusZeltNFe Status() const { return FStatus; }
  // Stores a new status and fires OnStatusChange; the current status changes nothing.
  void SetStatus(TStatusZeltNFe stNewStatus);

  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;

  static bool CstatConfirmada(int AValue);
  static bool CstatProcessado(int AValue);
  static bool CstatCancelada(int AValue);

 protected:
  std::string LerAbout() const override;
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

 private:
  TStatusZeltNFe FStatus = TStatusZeltNFe::stIdle;
  // The web-service collection joins here, created after Construir() and freed before the base.
};

}  // namespace quorel
