#pragma once
// The MDF-e component.

#include "dfe/TConfiguracoesMDFe.h"
#include "dfe/TZeltDFe.h"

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

class TZeltMDFe : public TZeltDFe {
 public:
  TZeltMDFe();
  ~TZeltMDFe() override;

  TConfiguracoesMDFe& Configuracoes() const { return static_cast<TConfiguracoesMDFe&>(*FPConfiguracoes); }

  TStatusZeltMDFe Status() const { return FStatus; }
  // Stores a new status and fires OnStatusChange; the current status changes nothing.
  void SetStatus(TStatusZeltMDFe stNewStatus);

  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;

  static bool cStatConfirmado(int AValue);
  static bool cStatProcessado(int AValue);
  static bool cStatCancelado(int AValue);

 protected:
  std::string LerAbout() const override;
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

 private:
  TStatusZeltMDFe FStatus = TStatusZeltMDFe::stMDFeIdle;
  // The web-service collection joins here, created after Construir() and freed before the base.
};

}  // namespace quorel
