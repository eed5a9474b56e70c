/*
 * Declares the NF-e/NFC-e kinds of the Geral and Arquivos sections and the root that creates them.
 * Geral keeps the numeric model code beside the model enum, recomputed by SetModeloDF, and
 * normalizes the CSC id and token in their setters. Arquivos adds an event-saving flag and a
 * GetPathNFe that takes the model number. The root's creation overrides store these types, and its
 * Geral() and Arquivos() downcasts rely on that.
 */
#pragma once
// The NF-e/NFC-e configuration tree: model, layout version and CSC in Geral; the NF-e folders and
// download settings in Arquivos.

#include <string>

#include "dfe/TConfiguracoes.h"

namespace quorel {

class TGeralConfNFe : public TGeralConf {
 public:
  using TGeralConf::TGeralConf;
  void Assign(const TGeralConf& DeGeralConf) override;

  TdoxModeloDF ModeloDF() const { return FModeloDF; }
  // Also recomputes ModeloDFCodigo, so the enum and the code change together.
  void SetModeloDF(TdoxModeloDF v);
  int ModeloDFCodigo() const { return FModeloDFCodigo; }
  TdoxVersaoDF VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TdoxVersaoDF v) { FVersaoDF = v; }
  bool AtualizarXMLCancelado() const { return FAtualizarXMLCancelado; }
  void SetAtualizarXMLCancelado(bool v) { FAtualizarXMLCancelado = v; }
  const std::string& IdCSC() const { return FIdCSC; }
  // Kept as six digits; a text that is not a number becomes "000000".
  void SetIdCSC(const std::string& v);
  const std::string& CSC() const { return FCSC; }
  void SetCSC(const std::string& v);  // kept trimmed
  bool IncluirQRCodeXMLNFCe() const { return FIncluirQRCodeXMLNFCe; }
  void SetIncluirQRCodeXMLNFCe(bool v) { FIncluirQRCodeXMLNFCe = v; }

 private:
  TdoxModeloDF FModeloDF = TdoxModeloDF::moNFe;
  // Paired with the moNFe default; SetModeloDF is what changes it.
  int FModeloDFCodigo = 55;
  TdoxVersaoDF FVersaoDF = TdoxVersaoDF::ve310;
  bool FAtualizarXMLCancelado = false;
  // Empty until SetIdCSC stores a value; see SetIdCSC for the empty case.
  std::string FIdCSC;
  std::string FCSC;
  // On by default, unlike the other flags of this section.
  bool FIncluirQRCodeXMLNFCe = true;
};

class TDownloadConfNFe : public TDownloadConf {
 public:
  // Copies another NF-e download section through the base's AssignDownload; not an override.
  void Assign(const TDownloadConfNFe& De) { AssignDownload(De); }
};

class TArquivosConfNFe : public TArquivosConf {
 public:
  using TArquivosConf::TArquivosConf;
  // Copies the NF-e fields only when the source's dynamic type is TArquivosConfNFe; any other
  // source gives only the base part.
  void Assign(const TArquivosConf& DeArquivosConf) override;

  // Literal "NFe" for model 55, "NFCe" for 65, none otherwise.
  std::string GetPathNFe(const std::string& CNPJ = {}, int Modelo = 0, TDataHora Data = {});
  std::string GetPathInu(const std::string& CNPJ = {});
  std::string GetPathEvento(TdoxTpEvento tipoEvento, const std::string& CNPJ = {}, TDataHora Data = {});
  std::string GetPathDownload(const std::string& xNome = {}, const std::string& CNPJ = {},
                              TDataHora Data = {});

  bool EmissaoPathNFe() const { return FEmissaoPathNFe; }
  void SetEmissaoPathNFe(bool v) { FEmissaoPathNFe = v; }
  bool SalvarEvento() const { return FSalvarEvento; }
  void SetSalvarEvento(bool v) { FSalvarEvento = v; }
  bool SalvarApenasNFeProcessadas() const { return FSalvarApenasNFeProcessadas; }
  void SetSalvarApenasNFeProcessadas(bool v) { FSalvarApenasNFeProcessadas = v; }
  const std::string& PathNFe() const { return FPathNFe; }
  void SetPathNFe(const std::string& v) { FPathNFe = v; }
  const std::string& PathInu() const { return FPathInu; }
  void SetPathInu(const std::string& v) { FPathInu = v; }
  const std::string& PathEvento() const { return FPathEvento; }
  void SetPathEvento(const std::string& v) { FPathEvento = v; }
  TDownloadConfNFe& DownloadNFe() { return FDownloadNFe; }
  const TDownloadConfNFe& DownloadNFe() const { return FDownloadNFe; }

 private:
  bool FEmissaoPathNFe = false;
  bool FSalvarEvento = false;
  bool FSalvarApenasNFeProcessadas = false;
  std::string FPathNFe;
  std::string FPathInu;
  std::string FPathEvento;
  TDownloadConfNFe FDownloadNFe;
};

class TConfiguracoesNFe : public TConfiguracoes {
 public:
  explicit TConfiguracoesNFe(TZeltDFe* AOwner);

  // Unchecked static_cast; correct because CriarGeralConf stores a TGeralConfNFe.
  TGeralConfNFe& Geral() const { return static_cast<TGeralConfNFe&>(*FPGeral); }
  TArquivosConfNFe& Arquivos() const { return static_cast<TArquivosConfNFe&>(*FPArquivos); }

 protected:
  void CriarGeralConf() override;
  void CriarArquivosConf() override;
};

}  // namespace quorel
