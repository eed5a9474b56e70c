#pragma once
// The CT-e component (CT-e model 57 or CT-e OS model 67).

#include "dfe/TConfiguracoesCTe.h"
#include "dfe/TZeltDFe.h"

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

class TZeltCTe : public TZeltDFe {
 public:
  TZeltCTe();
  ~TZeltCTe() override;

  TConfiguracoesCTe& Configuracoes() const { return static_cast<TConfiguracoesCTe&>(*FPConfiguracoes); }

  TStatusZeltCTe Status() const { return FStatus; }
  // Stores a new status and fires OnStatusChange; the current status changes nothing.
  void SetStatus(TStatusZeltCTe stNewStatus);

  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;

  static bool cStatConfirmado(int AValue);
  static bool cStatProcessado(int AValue);
  static bool cStatCancelado(int AValue);

 protected:
  std::string LerAbout() const override;
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

 private:
  TStatusZeltCTe FStatus = TStatusZeltCTe::stCTeIdle;
  // The web-service collection joins here, created after Construir() and freed before the base.
};

}  // namespace quorel
