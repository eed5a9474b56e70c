/*
 * Holds the setting values, two derived fields and a reference back to the configuration tree,
 * through which the back-end choice reaches the component's facade. Copying is deleted, so
 * settings move between instances only through Assign.
 */
#pragma once
// General settings of a fiscal-document component: back end, emission form, saving and XML writing.

#include <string>

#include "security/TiposSSL.h"
#include "xml/Codigos.h"
#include "xml/TGeradorOpcoes.h"

namespace quorel {

class TConfiguracoes;

class TGeralConf {
 public:
  explicit TGeralConf(TConfiguracoes& AConfiguracoes);
  virtual ~TGeralConf() = default;
  TGeralConf(const TGeralConf&) = delete;
  TGeralConf& operator=(const TGeralConf&) = delete;

  // Virtual, so a derived settings class can extend the copy.
  virtual void Assign(const TGeralConf& DeGeralConf);

  TSSLLib SSLLib() const { return FSSLLib; }
  // Always pushed into the facade, even when unchanged.
  void SetSSLLib(TSSLLib v);
  TdoxTipoEmissao FormaEmissao() const { return FFormaEmissao; }
  void SetFormaEmissao(TdoxTipoEmissao v);
  int FormaEmissaoCodigo() const { return FFormaEmissaoCodigo; }
  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool v) { FSalvar = v; }
  bool ExibirErroSchema() const { return FExibirErroSchema; }
  void SetExibirErroSchema(bool v) { FExibirErroSchema = v; }
  // The stored format when it holds a placeholder, else the default format.
  std::string FormatoAlerta() const;
  void SetFormatoAlerta(const std::string& v) { FFormatoAlerta = v; }
  bool RetirarAcentos() const { return FRetirarAcentos; }
  void SetRetirarAcentos(bool v) { FRetirarAcentos = v; }
  bool RetirarEspacos() const { return FRetirarEspacos; }
  void SetRetirarEspacos(bool v) { FRetirarEspacos = v; }
  bool IdentarXML() const { return FIdentarXML; }
  void SetIdentarXML(bool v) { FIdentarXML = v; }
  bool ValidarDigest() const { return FValidarDigest; }
  void SetValidarDigest(bool v) { FValidarDigest = v; }

 protected:
  // The owning configuration tree, used to reach the component's SSL facade. Being a reference, it
  // must outlive these settings.
  TConfiguracoes& FConfiguracoes;

 private:
  bool FIdentarXML = false;
  // The default is only stored here and reaches the facade when SetSSLLib runs;
  // TZeltDFe::Construir pushes the configured value.
  TSSLLib FSSLLib = TSSLLib::libCapicomSoap;
  TdoxTipoEmissao FFormaEmissao = TdoxTipoEmissao::teNormal;
  // Set directly, not derived. Only SetFormaEmissao recomputes it.
  int FFormaEmissaoCodigo = 1;
  bool FSalvar = true;
  bool FExibirErroSchema = true;
  // The constructor fills it with kFormatoAlertaPadrao.
  std::string FFormatoAlerta;
  bool FRetirarAcentos = true;
  bool FRetirarEspacos = true;
  bool FValidarDigest = true;
};

}  // namespace quorel
