#pragma once
// The configuration tree of a fiscal-document component: Geral, WebServices, Certificados and
// Arquivos under one root owned by the component. Family roots substitute their own Geral and
// Arquivos classes.

#include <memory>
#include <string>

#include "dfe/TArquivosConf.h"
#include "dfe/TCertificadosConf.h"
#include "dfe/TGeralConf.h"
#include "dfe/TWebServicesConf.h"

namespace quorel {

class TZeltDFe;

class TConfiguracoes {
 public:
  // AOwner must be the component; a missing owner raises "Owner de TConfiguracoes deve ser do tipo TZeltDFe".
  explicit TConfiguracoes(TZeltDFe* AOwner);
  virtual ~TConfiguracoes();
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  TZeltDFe& Owner() const { return *FOwner; }
  TGeralConf& Geral() const { return *FPGeral; }
  TWebServicesConf& WebServices() const { return *FPWebServices; }
  TCertificadosConf& Certificados() const { return *FPCertificados; }
  TArquivosConf& Arquivos() const { return *FPArquivos; }

  // Each sub-object takes the source's values through its own Assign, in tree order.
  virtual void Assign(const TConfiguracoes& DeConfiguracoes);
  // WebServices.Params := the lines of the file; a missing file raises
  // "Arquivo de Parâmetro não encontrado: " + its name.
  void LerParams(const std::string& NomeArqParams);

 protected:
  // Family roots construct through this and call CriarSubObjetos() in their own constructor, so
  // that their CriarGeralConf and CriarArquivosConf are the ones used.
  struct TConstrucaoAdiada {};
  TConfiguracoes(TZeltDFe* AOwner, TConstrucaoAdiada);
  void CriarSubObjetos();

  virtual void CriarGeralConf();
  virtual void CriarWebServicesConf();
  virtual void CriarCertificadosConf();
  virtual void CriarArquivosConf();

  std::unique_ptr<TGeralConf> FPGeral;
  std::unique_ptr<TWebServicesConf> FPWebServices;
  std::unique_ptr<TCertificadosConf> FPCertificados;
  std::unique_ptr<TArquivosConf> FPArquivos;

 private:
  TZeltDFe* FOwner;
};

}  // namespace quorel
