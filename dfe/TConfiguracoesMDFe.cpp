/*
 * Fills in the MDF-e sections. Assign copies the base settings, then copies the MDF-e fields only
 * from an MDF-e source. The path getters pass the MDF-e folders to the base builders. The root
 * creates its MDF-e sub-objects after its base is built, then selects the MDF-e address table.
 */
#include "dfe/TConfiguracoesMDFe.h"

namespace quorel {

void TGeralConfMDFe::Assign(const TGeralConf& DeGeralConf) {
  TGeralConf::Assign(DeGeralConf);
  // A source of another type leaves the version as it was.
  if (const auto* de = dynamic_cast<const TGeralConfMDFe*>(&DeGeralConf)) FVersaoDF = de->FVersaoDF;
}

void TArquivosConfMDFe::Assign(const TArquivosConf& DeArquivosConf) {
  TArquivosConf::Assign(DeArquivosConf);
  const auto* de = dynamic_cast<const TArquivosConfMDFe*>(&DeArquivosConf);
  if (!de) return;
  FEmissaoPathMDFe = de->FEmissaoPathMDFe;
  FSalvarApenasMDFeProcessados = de->FSalvarApenasMDFeProcessados;
  FPathMDFe = de->FPathMDFe;
  FPathEvento = de->FPathEvento;
  // The download section copies itself through its own Assign.
  FDownloadMDFe.Assign(de->FDownloadMDFe);
}

std::string TArquivosConfMDFe::GetPathMDFe(const std::string& CNPJ, TDataHora Data) {
  return GetPath(FPathMDFe, "MDFe", CNPJ, Data);
}

std::string TArquivosConfMDFe::GetPathEvento(TdoxTpEvento tipoEvento, const std::string& CNPJ,
                                             TDataHora Data) {
  return GetPathEventoDe(FPathEvento, tipoEvento, CNPJ, Data);
}

std::string TArquivosConfMDFe::GetPathDownload(const std::string& xNome, const std::string& CNPJ,
                                               TDataHora Data) {
  return GetPathDownloadDe(FDownloadMDFe, xNome, CNPJ, Data);
}

TConfiguracoesMDFe::TConfiguracoesMDFe(TZeltDFe* AOwner) : TConfiguracoes(AOwner, TConstrucaoAdiada{}) {
  // Run from here rather than from the base, so the overrides below are the ones it reaches.
  CriarSubObjetos();
  WebServices().SetResourceName("ZeltMDFeServicos");
}

void TConfiguracoesMDFe::CriarGeralConf() {
  FPGeral = std::make_unique<TGeralConfMDFe>(*this);
}

void TConfiguracoesMDFe::CriarArquivosConf() {
  FPArquivos = std::make_unique<TArquivosConfMDFe>(*this);
}

}  // namespace quorel
