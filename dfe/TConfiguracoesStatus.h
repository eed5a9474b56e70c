/*
 * Both templates take a family type T that supplies the version type TVersao, its default kVersao,
 * and the name kModelo used to build the address-table resource name. The root creates these
 * sections in its overrides, so its accessors may downcast the base pointers.
 */
#pragma once
// The configuration tree of a family asked for its status service only (dfe/TZeltDFeStatus.h): the
// layout version in Geral, the event folder in Arquivos, the family's own address table.

#include <memory>
#include <string>

#include "dfe/TConfiguracoes.h"

namespace quorel {

template <class T>
class TGeralConfStatus : public TGeralConf {
 public:
  using TGeralConf::TGeralConf;
  void Assign(const TGeralConf& DeGeralConf) override {
    TGeralConf::Assign(DeGeralConf);
    // Inside the template, TGeralConfStatus means TGeralConfStatus<T>, so a section of another
    // family does not match and its version is not copied.
    if (const auto* de = dynamic_cast<const TGeralConfStatus*>(&DeGeralConf)) FVersaoDF = de->FVersaoDF;
  }

  typename T::TVersao VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(typename T::TVersao v) { FVersaoDF = v; }

 private:
  typename T::TVersao FVersaoDF = T::kVersao;
};

class TArquivosConfStatus : public TArquivosConf {
 public:
  using TArquivosConf::TArquivosConf;
  void Assign(const TArquivosConf& DeArquivosConf) override;

  const std::string& PathEvento() const { return FPathEvento; }
  void SetPathEvento(const std::string& v) { FPathEvento = v; }

 private:
  std::string FPathEvento;
};

template <class T>
class TConfiguracoesStatus : public TConfiguracoes {
 public:
  explicit TConfiguracoesStatus(TZeltDFe* AOwner) : TConfiguracoes(AOwner, TConstrucaoAdiada{}) {
    CriarSubObjetos();
    // If kModelo were "CTe", the name would be "ZeltCTeServicos", the same form the CT-e root sets
    // by hand.
    WebServices().SetResourceName("Zelt" + std::string(T::kModelo) + "Servicos");
  }

  TGeralConfStatus<T>& Geral() const { return static_cast<TGeralConfStatus<T>&>(*FPGeral); }
  TArquivosConfStatus& Arquivos() const { return static_cast<TArquivosConfStatus&>(*FPArquivos); }

 protected:
  void CriarGeralConf() override { FPGeral = std::make_unique<TGeralConfStatus<T>>(*this); }
  void CriarArquivosConf() override { FPArquivos = std::make_unique<TArquivosConfStatus>(*this); }
};

}  // namespace quorel
