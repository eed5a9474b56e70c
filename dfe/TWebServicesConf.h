#pragma once
// Web-service settings: UF, environment, proxy, time-out, retries, envelope saving and the service
// address parameters (INI text lines).

#include <cstdint>
#include <string>
#include <vector>

#include "xml/Codigos.h"
#include "xml/TimeZoneConf.h"

namespace quorel {

class TConfiguracoes;

class TWebServicesConf {
 public:
  explicit TWebServicesConf(TConfiguracoes& AConfiguracoes);
  virtual ~TWebServicesConf() = default;
  TWebServicesConf(const TWebServicesConf&) = delete;
  TWebServicesConf& operator=(const TWebServicesConf&) = delete;

  // The address parameters as a file text (empty when there is no file), or the embedded resource.
  virtual std::string LerParamsArquivo();
  virtual std::string LerParamsRecurso();
  // TimeOut, QuebradeLinha and TimeZoneConf are not copied.
  virtual void Assign(const TWebServicesConf& DeWebServicesConf);
  // Params := the file named by Arquivos.IniServicos, or else the embedded resource.
  virtual void LerParams();

  bool Visualizar() const { return FVisualizar; }
  void SetVisualizar(bool v) { FVisualizar = v; }
  const std::string& UF() const { return FUF; }
  // A UF that is not in the UF table is ignored.
  void SetUF(const std::string& v);
  int UFCodigo() const { return FUFCodigo; }
  TdoxTipoAmbiente Ambiente() const { return FAmbiente; }
  void SetAmbiente(TdoxTipoAmbiente v);
  int AmbienteCodigo() const { return FAmbienteCodigo; }
  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& v);
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& v);
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& v);
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& v);
  std::uint32_t AguardarConsultaRet() const { return FAguardarConsultaRet; }
  void SetAguardarConsultaRet(std::uint32_t v) { FAguardarConsultaRet = v; }
  int Tentativas() const { return FTentativas; }
  void SetTentativas(int v);  // 0 or less becomes 5
  std::uint32_t IntervaloTentativas() const { return FIntervaloTentativas; }
  void SetIntervaloTentativas(std::uint32_t v);  // below 1000 becomes 1000
  bool AjustaAguardaConsultaRet() const { return FAjustaAguardaConsultaRet; }
  void SetAjustaAguardaConsultaRet(bool v) { FAjustaAguardaConsultaRet = v; }
  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool v) { FSalvar = v; }
  const std::vector<std::string>& Params() const { return FParams; }
  void SetParams(const std::vector<std::string>& v) { FParams = v; }
  // The lines of Params joined as one INI text.
  std::string ParamsTexto() const;
  std::int32_t TimeOut() const { return FTimeOut; }
  void SetTimeOut(std::int32_t v);
  const std::string& QuebradeLinha() const { return FQuebradeLinha; }
  void SetQuebradeLinha(const std::string& v) { FQuebradeLinha = v; }
  TTimeZoneConf& TimeZoneConf() { return FTimeZoneConf; }
  const TTimeZoneConf& TimeZoneConf() const { return FTimeZoneConf; }
  const std::string& ResourceName() const { return FResourceName; }
  void SetResourceName(const std::string& v) { FResourceName = v; }

 protected:
  TConfiguracoes& FConfiguracoes;

 private:
  std::string FResourceName = "ZeltServicos";
  std::int32_t FTimeOut = 5000;
  TTimeZoneConf FTimeZoneConf;
  bool FVisualizar = false;
  std::string FUF = "SP";
  int FUFCodigo = 35;
  TdoxTipoAmbiente FAmbiente = TdoxTipoAmbiente::taHomologacao;
  int FAmbienteCodigo = 2;
  std::string FProxyHost;
  std::string FProxyPort;
  std::string FProxyUser;
  std::string FProxyPass;
  std::uint32_t FAguardarConsultaRet = 0;
  int FTentativas = 5;
  std::uint32_t FIntervaloTentativas = 1000;
  bool FAjustaAguardaConsultaRet = false;
  bool FSalvar = false;
  std::vector<std::string> FParams;
  std::string FQuebradeLinha = "|";
};

}  // namespace quorel
