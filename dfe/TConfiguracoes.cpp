/*
 * Builds and owns the configuration tree. The public constructor makes the four sub-objects at
 * once. Family roots use the deferred constructor and call CriarSubObjetos themselves, so their
 * own Criar overrides run.
 */
#include "dfe/TConfiguracoes.h"

#include <filesystem>

#include "dfe/TZeltDFe.h"
#include "xml/Excecoes.h"
#include "xml/TextoDeArquivo.h"

namespace quorel {

TConfiguracoes::TConfiguracoes(TZeltDFe* AOwner) : TConfiguracoes(AOwner, TConstrucaoAdiada{}) {
  CriarSubObjetos();
}

TConfiguracoes::TConfiguracoes(TZeltDFe* AOwner, TConstrucaoAdiada) : FOwner(AOwner) {
  // Refused here because Owner() dereferences the pointer without a check.
  if (!AOwner) throw EZeltDFeException("Owner de TConfiguracoes deve ser do tipo TZeltDFe");
}

TConfiguracoes::~TConfiguracoes() {
  // Freed in tree order.
  FPGeral.reset();
  FPWebServices.reset();
  FPCertificados.reset();
  FPArquivos.reset();
}

void TConfiguracoes::CriarSubObjetos() {
  CriarGeralConf();
  CriarWebServicesConf();
  CriarCertificadosConf();
  CriarArquivosConf();
}

void TConfiguracoes::CriarGeralConf() {
  FPGeral = std::make_unique<TGeralConf>(*this);
}

void TConfiguracoes::CriarWebServicesConf() {
  FPWebServices = std::make_unique<TWebServicesConf>(*this);
}

void TConfiguracoes::CriarCertificadosConf() {
  FPCertificados = std::make_unique<TCertificadosConf>(*this);
}

void TConfiguracoes::CriarArquivosConf() {
  FPArquivos = std::make_unique<TArquivosConf>(*this);
}

void TConfiguracoes::Assign(const TConfiguracoes& DeConfiguracoes) {
  Geral().Assign(DeConfiguracoes.Geral());
  WebServices().Assign(DeConfiguracoes.WebServices());
  Certificados().Assign(DeConfiguracoes.Certificados());
  Arquivos().Assign(DeConfiguracoes.Arquivos());
}

void TConfiguracoes::LerParams(const std::string& NomeArqParams) {
  std::error_code erro;
  // Any filesystem error counts as a missing file and raises the same message.
  if (!std::filesystem::is_regular_file(NomeArqParams, erro))
    throw EZeltDFeException("Arquivo de Parâmetro não encontrado: " + NomeArqParams);
  WebServices().SetParams(DividirLinhas(LerTextoDeArquivo(NomeArqParams)));
}

}  // namespace quorel
