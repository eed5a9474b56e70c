/*
 * Fills in the CT-e sections of the configuration. Each Assign copies the base settings first, and
 * copies the CT-e fields only when the source has the same CT-e type. The path getters pass the
 * CT-e folders to the base path builders along with a fixed literal. The root builds its
 * sub-objects only after its base is complete.
 */
#include "dfe/TConfiguracoesCTe.h"

namespace quorel {

void TGeralConfCTe::Assign(const TGeralConf& DeGeralConf) {
  TGeralConf::Assign(DeGeralConf);
  const auto* de = dynamic_cast<const TGeralConfCTe*>(&DeGeralConf);
  if (!de) return;
  // Going through SetModeloDF instead of copying the field keeps FModeloDFCodigo derived from the
  // model.
  SetModeloDF(de->FModeloDF);
  FVersaoDF = de->FVersaoDF;
}

void TGeralConfCTe::SetModeloDF(TModeloCTe v) {
  FModeloDF = v;
  // The numeric code is cached here, so any change of model has to pass through this setter for
  // ModeloDFCodigo to stay right.
  FModeloDFCodigo = std::stoi(ModeloCTParaCodigo(v));
}

void TArquivosConfCTe::Assign(const TArquivosConf& DeArquivosConf) {
  TArquivosConf::Assign(DeArquivosConf);
  const auto* de = dynamic_cast<const TArquivosConfCTe*>(&DeArquivosConf);
  if (!de) return;
  FEmissaoPathCTe = de->FEmissaoPathCTe;
  FSalvarApenasCTeProcessados = de->FSalvarApenasCTeProcessados;
  FPathCTe = de->FPathCTe;
  FPathInu = de->FPathInu;
  FPathEvento = de->FPathEvento;
  FDownloadCTe.Assign(de->FDownloadCTe);
}

std::string TArquivosConfCTe::GetPathCTe(const std::string& CNPJ, TDataHora Data) {
  return GetPath(FPathCTe, "CTe", CNPJ, Data);
}

std::string TArquivosConfCTe::GetPathInu(const std::string& CNPJ) {
  return GetPath(FPathInu, "Inu", CNPJ);
}

std::string TArquivosConfCTe::GetPathEvento(TdoxTpEvento tipoEvento, const std::string& CNPJ,
                                            TDataHora Data) {
  return GetPathEventoDe(FPathEvento, tipoEvento, CNPJ, Data);
}

std::string TArquivosConfCTe::GetPathDownload(const std::string& xNome, const std::string& CNPJ,
                                              TDataHora Data) {
  return GetPathDownloadDe(FDownloadCTe, xNome, CNPJ, Data);
}

// Calling CriarSubObjetos here, once the base is built, lets its virtual calls reach this class's
// overrides, which a call made inside the base constructor could not.
TConfiguracoesCTe::TConfiguracoesCTe(TZeltDFe* AOwner) : TConfiguracoes(AOwner, TConstrucaoAdiada{}) {
  CriarSubObjetos();
  WebServices().SetResourceName("ZeltCTeServicos");
}

void TConfiguracoesCTe::CriarGeralConf() {
  FPGeral = std::make_unique<TGeralConfCTe>(*this);
}

void TConfiguracoesCTe::CriarArquivosConf() {
  FPArquivos = std::make_unique<TArquivosConfCTe>(*this);
}

}  // namespace quorel
