#pragma once
// The status call of a family asked for its status service only (dfe/TZeltDFeStatus.h, which includes
// this): the steps every family's status call shares, with how it goes on the wire read beside its
// URL in the address table (dfe/ProtocoloStatus.h) and, where the table says nothing, from the
// service's WSDL facts and the request's schema.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dfe/ProtocoloStatus.h"
#include "dfe/TDFeWebServiceFamilia.h"
#include "dfe/TZeltDFeStatus.h"
#include "dfe/status/TStatusServicoFamilia.h"

namespace quorel {

template <class T>
using TDFeWebServiceStatus = TDFeWebServiceFamilia<TZeltDFeStatus<T>, TStatusZeltDFeStatus,
                                                   typename T::TLayOut, TStatusZeltDFeStatus::stIdle>;

template <class T>
class TStatusServicoTabela
    : public TStatusServicoFamilia<TDFeWebServiceStatus<T>, typename T::TPedido, typename T::TRetorno,
                                   TStatusZeltDFeStatus::stStatusServico, T::kLayoutStatus> {
  using TBase = TStatusServicoFamilia<TDFeWebServiceStatus<T>, typename T::TPedido, typename T::TRetorno,
                                      TStatusZeltDFeStatus::stStatusServico, T::kLayoutStatus>;

 public:
  explicit TStatusServicoTabela(TZeltDFeStatus<T>& AOwner) : TBase(AOwner, T::kLayoutStatus) {
    this->Clear();
  }

  // How the last call went on the wire (set once its address is read).
  const TProtocoloStatus& Protocolo() const { return FProtocolo; }

 protected:
  // The address, and beside it in the table how to ask it. Raises, through the component, for a
  // protocol the table spells wrong or a version whose WSDL facts are unknown.
  void DefinirURL() override {
    this->FPVersaoServico.clear();
    this->FPURL.clear();
    double versao = 0;
    TChaveServico onde;
    this->OwnerFamilia().LerServicoDeParams(this->FPLayout, versao, this->FPURL, &onde);
    this->FPVersaoServico = RealParaTexto(".", "0.00", versao);
    if (this->FPURL.empty()) return;  // the template says so
    if (const auto erro =
            ResolverProtocolo(this->OwnerFamilia().IniParams(), onde, T::Servico(this->FPLayout),
                              this->FPVersaoServico, T::TPedido::kLeiaute.ComCUF, FProtocolo))
      this->GerarException(*erro);
  }

  void DefinirServicoEAction() override {
    this->FPServico = FProtocolo.Namespace;
    this->FPSoapAction = FProtocolo.SoapAction();
    this->FPBodyElement = FProtocolo.Corpo;
    this->FPHeaderElement =
        FProtocolo.Cabecalho == TCabecalhoSoap::csCabecMsg ? FProtocolo.ElementoCabecalho : "";
    this->FPHeaderVazio = FProtocolo.Cabecalho == TCabecalhoSoap::csVazio;
    FResultados = WrappersDoProtocolo(FProtocolo);
    FNomesResultado = {FResultados[0], FResultados[1]};
  }

  void DefinirDadosMsg() override {
    typename T::TPedido pedido;
    pedido.SetComCUF(FProtocolo.CUF);
    this->FPDadosMsg = this->GerarPedido(pedido, this->FPConfiguracoes.WebServices(), this->FPVersaoServico);
  }

  std::span<const std::string_view> NomesDoResultado() const override { return FNomesResultado; }

 private:
  TProtocoloStatus FProtocolo;
  std::array<std::string, 2> FResultados;
  std::array<std::string_view, 2> FNomesResultado;
};

// The component's call objects: the status one only.
template <class T>
class TWebServicesStatus {
 public:
  explicit TWebServicesStatus(TZeltDFeStatus<T>& AOwner)
      : FOwner(AOwner), FStatusServico(std::make_unique<TStatusServicoTabela<T>>(AOwner)) {}
  TWebServicesStatus(const TWebServicesStatus&) = delete;
  TWebServicesStatus& operator=(const TWebServicesStatus&) = delete;

  TZeltDFeStatus<T>& Owner() const { return FOwner; }
  TStatusServicoTabela<T>& StatusServico() const { return *FStatusServico; }

  // Installs the blocking notification of every call object (see TDFeWebService::FazerLog).
  void SetOnExibirMensagem(const TDFeExibirMensagem& v) { FStatusServico->SetOnExibirMensagem(v); }

 private:
  TZeltDFeStatus<T>& FOwner;
  std::unique_ptr<TStatusServicoTabela<T>> FStatusServico;
};

template <class T>
TZeltDFeStatus<T>::TZeltDFeStatus() {
  this->Construir();
  FWebServices = std::make_unique<TWebServicesStatus<T>>(*this);
}

template <class T>
TZeltDFeStatus<T>::~TZeltDFeStatus() = default;

}  // namespace quorel
