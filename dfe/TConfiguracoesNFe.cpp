/*
 * Implements the NF-e sections. Assign copies the base settings and, from an NF-e source, the NF-e
 * fields, going through the setters so they are normalized the same way. The CSC setters clean
 * their input, and GetPathNFe picks the folder literal from the model number. The root builds its
 * NF-e sub-objects once its base is complete.
 */
#include "dfe/TConfiguracoesNFe.h"

#include <charconv>

#include "xml/Texto.h"

namespace quorel {

namespace {
// The text as a whole number (blanks around it allowed); 0 when it is not one.
std::int64_t InteiroOuZero(std::string_view s) {
  // Examples: " 12 " gives 12 and "+7" gives 7. Both "12a" and "" give 0, because the parse must
  // use the whole text. A value too large for int64 also gives 0, through result_out_of_range.
  const std::string t = Aparar(s);
  std::string_view v(t);
  // std::from_chars accepts a leading minus but not a plus, so the plus is dropped here.
  if (v.starts_with('+')) v.remove_prefix(1);
  std::int64_t n = 0;
  const auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), n);
  return (erro == std::errc() && fim == v.data() + v.size()) ? n : 0;
}
}  // namespace

void TGeralConfNFe::Assign(const TGeralConf& DeGeralConf) {
  TGeralConf::Assign(DeGeralConf);
  const auto* de = dynamic_cast<const TGeralConfNFe*>(&DeGeralConf);
  if (!de) return;
  SetModeloDF(de->FModeloDF);
  SetVersaoDF(de->FVersaoDF);
  SetIdCSC(de->FIdCSC);
  SetCSC(de->FCSC);
  FIncluirQRCodeXMLNFCe = de->FIncluirQRCodeXMLNFCe;
}

void TGeralConfNFe::SetModeloDF(TdoxModeloDF v) {
  FModeloDF = v;
  FModeloDFCodigo = std::stoi(ModeloNFParaCodigo(v));
}

void TGeralConfNFe::SetIdCSC(const std::string& v) {
  // The check compares the raw text with the stored six-digit form, so an empty text while the
  // field is still empty leaves it empty instead of making "000000". Example: "12" is stored as
  // "000012".
  if (v == FIdCSC) return;
  FIdCSC = ZerosAEsquerda(InteiroOuZero(v), 6);
}

void TGeralConfNFe::SetCSC(const std::string& v) {
  if (v == FCSC) return;
  FCSC = Aparar(v);
}

void TArquivosConfNFe::Assign(const TArquivosConf& DeArquivosConf) {
  TArquivosConf::Assign(DeArquivosConf);
  const auto* de = dynamic_cast<const TArquivosConfNFe*>(&DeArquivosConf);
  if (!de) return;
  FEmissaoPathNFe = de->FEmissaoPathNFe;
  FSalvarEvento = de->FSalvarEvento;
  FSalvarApenasNFeProcessadas = de->FSalvarApenasNFeProcessadas;
  FPathNFe = de->FPathNFe;
  FPathInu = de->FPathInu;
  FPathEvento = de->FPathEvento;
  FDownloadNFe.Assign(de->FDownloadNFe);
}

std::string TArquivosConfNFe::GetPathNFe(const std::string& CNPJ, int Modelo, TDataHora Data) {
  const char* literal = Modelo == 55 ? "NFe" : Modelo == 65 ? "NFCe" : "";
  return GetPath(FPathNFe, literal, CNPJ, Data);
}

std::string TArquivosConfNFe::GetPathInu(const std::string& CNPJ) {
  return GetPath(FPathInu, "Inu", CNPJ);
}

std::string TArquivosConfNFe::GetPathEvento(TdoxTpEvento tipoEvento, const std::string& CNPJ,
                                            TDataHora Data) {
  return GetPathEventoDe(FPathEvento, tipoEvento, CNPJ, Data);
}

std::string TArquivosConfNFe::GetPathDownload(const std::string& xNome, const std::string& CNPJ,
                                              TDataHora Data) {
  return GetPathDownloadDe(FDownloadNFe, xNome, CNPJ, Data);
}

TConfiguracoesNFe::TConfiguracoesNFe(TZeltDFe* AOwner) : TConfiguracoes(AOwner, TConstrucaoAdiada{}) {
  CriarSubObjetos();
  WebServices().SetResourceName("ZeltNFeServicos");
}

void TConfiguracoesNFe::CriarGeralConf() {
  FPGeral = std::make_unique<TGeralConfNFe>(*this);
}

void TConfiguracoesNFe::CriarArquivosConf() {
  FPArquivos = std::make_unique<TArquivosConfNFe>(*this);
}

}  // namespace quorel
