#pragma once
// File settings: where saved files and schemas live, the service address INI file, and how
// GetPath splits saved files into sub-folders.

#include <string>

#include "dfe/NomePastaEvento.h"
#include "xml/DataHora.h"

namespace quorel {

class TConfiguracoes;

// Where downloaded documents go; one per family.
class TDownloadConf {
 public:
  virtual ~TDownloadConf() = default;
  const std::string& PathDownload() const { return FPathDownload; }
  void SetPathDownload(const std::string& v) { FPathDownload = v; }
  bool SepararPorNome() const { return FSepararPorNome; }
  void SetSepararPorNome(bool v) { FSepararPorNome = v; }

 protected:
  void AssignDownload(const TDownloadConf& De) {
    FPathDownload = De.FPathDownload;
    FSepararPorNome = De.FSepararPorNome;
  }

 private:
  std::string FPathDownload;
  bool FSepararPorNome = false;
};

class TArquivosConf {
 public:
  explicit TArquivosConf(TConfiguracoes& AConfiguracoes);
  virtual ~TArquivosConf() = default;
  TArquivosConf(const TArquivosConf&) = delete;
  TArquivosConf& operator=(const TArquivosConf&) = delete;

  virtual void Assign(const TArquivosConf& DeArquivosConf);
  // The folder for saved files under APath (or PathSalvar), split by CNPJ, model, month, day and
  // literal as configured; created on disk when missing. A zero Data means now.
  virtual std::string GetPath(const std::string& APath, const std::string& ALiteral,
                              const std::string& CNPJ = {}, TDataHora Data = {});

  // The three getters fill in the program-folder default on first read (not in design mode) and
  // keep what they return.
  std::string PathSalvar() const;
  void SetPathSalvar(const std::string& v) { FPathSalvar = v; }
  std::string PathSchemas() const;
  void SetPathSchemas(const std::string& v) { FPathSchemas = v; }
  std::string IniServicos() const;
  void SetIniServicos(const std::string& v) { FIniServicos = v; }
  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool v) { FSalvar = v; }
  bool AdicionarLiteral() const { return FAdicionarLiteral; }
  void SetAdicionarLiteral(bool v) { FAdicionarLiteral = v; }
  bool SepararPorCNPJ() const { return FSepararPorCNPJ; }
  void SetSepararPorCNPJ(bool v) { FSepararPorCNPJ = v; }
  bool SepararPorModelo() const { return FSepararPorModelo; }
  void SetSepararPorModelo(bool v) { FSepararPorModelo = v; }
  bool SepararPorMes() const { return FSepararPorMes; }
  void SetSepararPorMes(bool v);  // False also clears SepararPorDia
  bool SepararPorDia() const { return FSepararPorDia; }
  void SetSepararPorDia(bool v);  // True also sets SepararPorMes

 protected:
  // The family path helpers shared by every family.
  std::string GetPathEventoDe(const std::string& APathEvento, TdoxTpEvento tipoEvento,
                              const std::string& CNPJ, TDataHora Data);
  std::string GetPathDownloadDe(TDownloadConf& download, const std::string& xNome, const std::string& CNPJ,
                                TDataHora Data);

  TConfiguracoes& FConfiguracoes;

 private:
  std::string PastaPadrao(std::string& campo, const char* subpasta) const;

  // Filled in and normalised by their getters.
  mutable std::string FPathSalvar;
  mutable std::string FPathSchemas;
  mutable std::string FIniServicos;
  bool FSalvar = true;
  bool FAdicionarLiteral = false;
  bool FSepararPorCNPJ = false;
  bool FSepararPorModelo = false;
  bool FSepararPorMes = false;
  bool FSepararPorDia = false;
};

}  // namespace quorel
