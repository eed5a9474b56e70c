/*
 * Declares the MDF-e kinds of the Geral and Arquivos sections and the root that creates them;
 * unlike CT-e and NF-e, Geral holds no model, only the layout version. The root's creation
 * overrides store these types, which is why its accessors can downcast the base pointers. Each
 * Assign override copies its own fields only when the source has the same dynamic type.
 */
#pragma once
// The MDF-e configuration tree: layout version in Geral; the MDF-e folders and download settings
// in Arquivos.

#include <string>

#include "dfe/TConfiguracoes.h"

namespace quorel {

class TGeralConfMDFe : public TGeralConf {
 public:
  using TGeralConf::TGeralConf;
  void Assign(const TGeralConf& DeGeralConf) override;

  TVersaoMDFe VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoMDFe v) { FVersaoDF = v; }

 private:
  // This is the layout version until SetVersaoDF or Assign changes it.
  TVersaoMDFe FVersaoDF = TVersaoMDFe::ve100;
};

class TDownloadConfMDFe : public TDownloadConf {
 public:
  // Takes an MDF-e download section only; the base AssignDownload does the copying.
  void Assign(const TDownloadConfMDFe& De) { AssignDownload(De); }
};

class TArquivosConfMDFe : public TArquivosConf {
 public:
  using TArquivosConf::TArquivosConf;
  void Assign(const TArquivosConf& DeArquivosConf) override;

  // Unlike CT-e and NF-e there is no Inu folder here; only documents, events and downloads get
  // paths.
  std::string GetPathMDFe(const std::string& CNPJ = {}, TDataHora Data = {});
  std::string GetPathEvento(TdoxTpEvento tipoEvento, const std::string& CNPJ = {}, TDataHora Data = {});
  std::string GetPathDownload(const std::string& xNome = {}, const std::string& CNPJ = {},
                              TDataHora Data = {});

  bool EmissaoPathMDFe() const { return FEmissaoPathMDFe; }
  void SetEmissaoPathMDFe(bool v) { FEmissaoPathMDFe = v; }
  bool SalvarApenasMDFeProcessados() const { return FSalvarApenasMDFeProcessados; }
  void SetSalvarApenasMDFeProcessados(bool v) { FSalvarApenasMDFeProcessados = v; }
  const std::string& PathMDFe() const { return FPathMDFe; }
  void SetPathMDFe(const std::string& v) { FPathMDFe = v; }
  const std::string& PathEvento() const { return FPathEvento; }
  void SetPathEvento(const std::string& v) { FPathEvento = v; }
  TDownloadConfMDFe& DownloadMDFe() { return FDownloadMDFe; }
  const TDownloadConfMDFe& DownloadMDFe() const { return FDownloadMDFe; }

 private:
  bool FEmissaoPathMDFe = false;
  bool FSalvarApenasMDFeProcessados = false;
  std::string FPathMDFe;
  std::string FPathEvento;
  TDownloadConfMDFe FDownloadMDFe;
};

class TConfiguracoesMDFe : public TConfiguracoes {
 public:
  explicit TConfiguracoesMDFe(TZeltDFe* AOwner);

  // Downcast without a check, relying on CriarGeralConf having stored a TGeralConfMDFe.
  TGeralConfMDFe& Geral() const { return static_cast<TGeralConfMDFe&>(*FPGeral); }
  TArquivosConfMDFe& Arquivos() const { return static_cast<TArquivosConfMDFe&>(*FPArquivos); }

 protected:
  void CriarGeralConf() override;
  void CriarArquivosConf() override;
};

}  // namespace quorel
