#pragma once
// What the status call of every family does alike on top of its family base: reset, request
// document, reading of the reply, log text and error prefix. The concrete classes name the SOAP
// service and the reply wrapper.

#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "dfe/status/TCamposStatusServico.h"

namespace quorel {

// TBase: the family base (TNFeWebService, ...); TPedido, TRetorno: the family's request and reply
// documents; StatusDoServico, LayoutDoServico: the family's status-service values.
template <class TBase, class TPedido, class TRetorno, auto StatusDoServico, auto LayoutDoServico>
class TStatusServicoFamilia : public TBase, public TCamposStatusServico {
 public:
  void Clear() override {
    TBase::Clear();
    this->FPStatus = StatusDoServico;
    this->FPLayout = LayoutDoServico;
    this->FPArqEnv = "ped-sta";
    this->FPArqResp = "sta";
    LimparCampos(this->FPConfiguracoes.WebServices());
  }

 protected:
  using TBase::TBase;

  // The reply wrapper element names, tried in order.
  virtual std::span<const std::string_view> NomesDoResultado() const = 0;

  void DefinirDadosMsg() override {
    TPedido pedido;
    this->FPDadosMsg = GerarPedido(pedido, this->FPConfiguracoes.WebServices(), this->FPVersaoServico);
  }

  bool TratarResposta() override {
    TRetorno retorno;
    this->FPRetWS = ExtrairRetorno(this->FPRetornoWS, NomesDoResultado(), retorno);
    LerRetorno(retorno, this->FPRetWS);
    this->FPMsg = MontarMsg();
    AjustarAguardaConsultaRet(this->FPConfiguracoes.WebServices());
    return FCampos.cStat == kEmOperacao;
  }

  std::string GerarMsgLog() override { return MontarMsgLog(); }
  std::string GerarMsgErro(const std::exception&) override { return std::string(kMsgErro); }
};

}  // namespace quorel
