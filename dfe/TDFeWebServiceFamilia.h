#pragma once
// What the three family bases share: the component typed as the family's, the status value set
// while a call runs, the layout used for the address lookup, and the steps that only ask the
// component (address and version, status changes).

#include <string>

#include "dfe/TDFeWebService.h"
#include "dfe/TZeltDFe.h"
#include "xml/Texto.h"

namespace quorel {

// TOwner: the family component, with SetStatus(TStatus), LerServicoDeParams(TLayout, double&,
// std::string&) and LerVersaoDeParams(TLayout). Ocioso: the family's idle status.
template <class TOwner, class TStatus, class TLayout, TStatus Ocioso>
class TDFeWebServiceFamilia : public TDFeWebService {
 public:
  void Clear() override {
    TDFeWebService::Clear();
    FPStatus = Ocioso;
    FPDFeOwner.SSL().SetUseCertificateHTTP(true);
  }

  TStatus Status() const { return FPStatus; }
  void SetStatus(TStatus v) { FPStatus = v; }
  TLayout Layout() const { return FPLayout; }
  void SetLayout(TLayout v) { FPLayout = v; }

 protected:
  TDFeWebServiceFamilia(TOwner& AOwner, TLayout ALayout)
      : TDFeWebService(AOwner), FPLayout(ALayout), FPOwner(AOwner) {}

  void InicializarServico() override {
    TDFeWebService::InicializarServico();
    FPOwner.SetStatus(FPStatus);
  }

  void DefinirURL() override {
    FPVersaoServico.clear();
    FPURL.clear();
    double versao = 0;
    FPOwner.LerServicoDeParams(FPLayout, versao, FPURL);
    FPVersaoServico = RealParaTexto(".", "0.00", versao);
  }

  void FinalizarServico() override { FPOwner.SetStatus(Ocioso); }

  std::string GerarVersaoDadosSoap() override {
    if (FPVersaoServico.empty()) FPVersaoServico = FPOwner.LerVersaoDeParams(FPLayout);
    return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
  }

  // The effective layout version of the call as a number (0 before DefinirURL).
  double VersaoServicoNumero() const { return TextoParaReal(FPVersaoServico, 0); }

  TOwner& OwnerFamilia() const { return FPOwner; }

  TStatus FPStatus = Ocioso;
  TLayout FPLayout;

 private:
  TOwner& FPOwner;
};

}  // namespace quorel
