/*
 * Declares the CT-e kinds of the Geral and Arquivos sections and the root that creates them. The
 * root's CriarGeralConf and CriarArquivosConf overrides put these types behind the base pointers,
 * which is what lets Geral() and Arquivos() downcast without a check. Each Assign override takes a
 * base reference and copies its own fields only from a source of the same kind.
 */
#pragma once
// The CT-e configuration tree: model and layout version in Geral; the CT-e folders and download
// settings in Arquivos.

#include <string>

#include "dfe/TConfiguracoes.h"

namespace quorel {

class TGeralConfCTe : public TGeralConf {
 public:
  using TGeralConf::TGeralConf;
  void Assign(const TGeralConf& DeGeralConf) override;

  TModeloCTe ModeloDF() const { return FModeloDF; }
  void SetModeloDF(TModeloCTe v);
  int ModeloDFCodigo() const { return FModeloDFCodigo; }
  TVersaoCTe VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoCTe v) { FVersaoDF = v; }

 private:
  TModeloCTe FModeloDF = TModeloCTe::moCTe;
  // Must stay paired with FModeloDF; SetModeloDF is what recomputes it.
  int FModeloDFCodigo = 57;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve200;
};

class TDownloadConfCTe : public TDownloadConf {
 public:
  // Not an override: it takes only a CT-e download section and copies through the base's
  // AssignDownload.
  void Assign(const TDownloadConfCTe& De) { AssignDownload(De); }
};

class TArquivosConfCTe : public TArquivosConf {
 public:
  using TArquivosConf::TArquivosConf;
  void Assign(const TArquivosConf& DeArquivosConf) override;

  // An empty CNPJ and a default date are passed on to the base builder as they are.
  std::string GetPathCTe(const std::string& CNPJ = {}, TDataHora Data = {});
  std::string GetPathInu(const std::string& CNPJ = {});
  std::string GetPathEvento(TdoxTpEvento tipoEvento, const std::string& CNPJ = {}, TDataHora Data = {});
  std::string GetPathDownload(const std::string& xNome = {}, const std::string& CNPJ = {},
                              TDataHora Data = {});

  bool EmissaoPathCTe() const { return FEmissaoPathCTe; }
  void SetEmissaoPathCTe(bool v) { FEmissaoPathCTe = v; }
  bool SalvarApenasCTeProcessados() const { return FSalvarApenasCTeProcessados; }
  void SetSalvarApenasCTeProcessados(bool v) { FSalvarApenasCTeProcessados = v; }
  const std::string& PathCTe() const { return FPathCTe; }
  void SetPathCTe(const std::string& v) { FPathCTe = v; }
  const std::string& PathInu() const { return FPathInu; }
  void SetPathInu(const std::string& v) { FPathInu = v; }
  const std::string& PathEvento() const { return FPathEvento; }
  void SetPathEvento(const std::string& v) { FPathEvento = v; }
  // The non-const form lets callers edit the download settings in place.
  TDownloadConfCTe& DownloadCTe() { return FDownloadCTe; }
  const TDownloadConfCTe& DownloadCTe() const { return FDownloadCTe; }

 private:
  bool FEmissaoPathCTe = false;
  bool FSalvarApenasCTeProcessados = false;
  std::string FPathCTe;
  std::string FPathInu;
  std::string FPathEvento;
  TDownloadConfCTe FDownloadCTe;
};

class TConfiguracoesCTe : public TConfiguracoes {
 public:
  explicit TConfiguracoesCTe(TZeltDFe* AOwner);

  // Unchecked static_cast; valid because CriarGeralConf stores a TGeralConfCTe in FPGeral.
  TGeralConfCTe& Geral() const { return static_cast<TGeralConfCTe&>(*FPGeral); }
  TArquivosConfCTe& Arquivos() const { return static_cast<TArquivosConfCTe&>(*FPArquivos); }

 protected:
  void CriarGeralConf() override;
  void CriarArquivosConf() override;
};

}  // namespace quorel
