#pragma once
// The component of a family asked for its status service only (NFCom, NF3e, BP-e, DC-e): one class
// template over the family's traits, so that such a family is its traits (dfe/TZeltNFCom.h), its
// documents (status/nfcom/) and its address table, with no code of its own. Its status call
// (dfe/status/TStatusServicoTabela.h) takes how it goes on the wire from the address table.

#include <memory>
#include <string>
#include <string_view>

#include "dfe/TConfiguracoesStatus.h"
#include "dfe/TZeltDFeFamilia.h"
#include "xml/Codigos.h"

namespace quorel {

enum class TStatusZeltDFeStatus { stIdle, stStatusServico };

// What a family tells the templates: its request and reply documents (the request naming its layout,
// status/TLeiauteStatus.h), its status layout and version values with their conversions
// (xml/Codigos.h). The family adds kModelo, its name in the address table: "NFCom" reads sections
// NFCom_<UF>_<P|H> of the table ZeltNFComServicos.
template <class Pedido, class Retorno, auto LayoutStatus, auto VersaoPadrao, auto NomeServico,
          auto NumeroVersao>
struct TTracosStatus {
  using TPedido = Pedido;
  using TRetorno = Retorno;
  using TLayOut = decltype(LayoutStatus);
  using TVersao = decltype(VersaoPadrao);
  static constexpr TLayOut kLayoutStatus = LayoutStatus;
  static constexpr TVersao kVersao = VersaoPadrao;
  static std::string Servico(TLayOut l) { return NomeServico(l); }
  static double Numero(TVersao v) { return NumeroVersao(v); }
};

template <class T>
class TWebServicesStatus;

// "ZeltNFCom Ver: <version>".
std::string SobreComponenteStatus(std::string_view Modelo);

template <class T>
class TZeltDFeStatus : public TZeltDFeFamilia<TStatusZeltDFeStatus, TConfiguracoesStatus<T>> {
 public:
  TZeltDFeStatus();
  ~TZeltDFeStatus() override;

  std::string GetNomeModeloDFe() const override { return std::string(T::kModelo); }
  std::string GetNameSpaceURI() const override {
    return std::string(kNameSpaceBaseDFe) + "/" + std::string(T::TPedido::kLeiaute.Familia);
  }

  TWebServicesStatus<T>& WebServices() const { return *FWebServices; }

  // --- service address table ---
  using TZeltDFe::LerServicoDeParams;
  using TZeltDFe::LerVersaoDeParams;
  // URL and effective version of a service for the configured UF, environment and layout version;
  // Onde, when given, where the table holds it.
  void LerServicoDeParams(typename T::TLayOut LayOutServico, double& Versao, std::string& URL,
                          TChaveServico* Onde = nullptr) {
    URL = this->LerServicoDaFamilia(this->Configuracoes().WebServices().UF(), T::Servico(LayOutServico),
                                    T::Numero(this->Configuracoes().Geral().VersaoDF()), Versao, Onde);
  }
  // The effective version for the configured UF, as text ("1.00").
  std::string LerVersaoDeParams(typename T::TLayOut LayOutServico) {
    return this->LerVersaoDaFamilia(T::Servico(LayOutServico),
                                    T::Numero(this->Configuracoes().Geral().VersaoDF()));
  }
  // Only the status service's schemas ship with the program.
  std::string NomeServicoToNomeSchema(const std::string& NomeServico) const override {
    return IguaisSemCaixa(NomeServico, T::Servico(T::kLayoutStatus)) ? std::string(T::TPedido::kLeiaute.Raiz)
                                                                     : std::string();
  }

 protected:
  std::string LerAbout() const override { return SobreComponenteStatus(T::kModelo); }

 private:
  // Created after Construir(), so the call objects find the configuration and facade; freed before
  // the base.
  std::unique_ptr<TWebServicesStatus<T>> FWebServices;
};

}  // namespace quorel

// The call objects, and the component's constructor that builds them.
#include "dfe/status/TStatusServicoTabela.h"
