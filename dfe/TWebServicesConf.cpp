/*
 * Holds the web-service settings. It clamps retries and intervals, derives the UF and environment
 * codes, and mirrors the proxy and time-out values into the owning component's SSL facade. The
 * address parameters come from the INI file when that gives text, else from an embedded resource,
 * and are stored as lines.
 */
#include "dfe/TWebServicesConf.h"

#include <filesystem>
#include <stdexcept>

#include "dfe/EspelhoSSL.h"
#include "dfe/TConfiguracoes.h"
#include "dfe/TZeltDFe.h"
#include "dfe/TabelaServicos.h"
#include "resources/Recursos.h"
#include "xml/TextoDeArquivo.h"

namespace quorel {

TWebServicesConf::TWebServicesConf(TConfiguracoes& AConfiguracoes) : FConfiguracoes(AConfiguracoes) {}

std::string TWebServicesConf::LerParamsArquivo() {
  const std::string arquivo = FConfiguracoes.Arquivos().IniServicos();
  std::error_code erro;
  // The error_code overload keeps exists() from throwing on an unreadable path; such an error
  // counts as no file.
  if (arquivo.empty() || !std::filesystem::exists(arquivo, erro)) return {};
  return *TextoDeServicos(arquivo);
}

std::string TWebServicesConf::LerParamsRecurso() {
  const auto recurso = AcharRecurso(FResourceName);
  // A missing resource is an error, because LerParams has no source left once the file gave
  // nothing.
  if (!recurso) throw std::runtime_error("Recurso " + FResourceName + " não encontrado");
  return std::string(*recurso);
}

void TWebServicesConf::Assign(const TWebServicesConf& DeWebServicesConf) {
  const TWebServicesConf& de = DeWebServicesConf;
  FResourceName = de.FResourceName;
  FVisualizar = de.FVisualizar;
  // These values go through their setters, so the codes, clamps and facade follow the source.
  SetUF(de.FUF);
  SetAmbiente(de.FAmbiente);
  SetProxyHost(de.FProxyHost);
  SetProxyPort(de.FProxyPort);
  SetProxyUser(de.FProxyUser);
  SetProxyPass(de.FProxyPass);
  FAguardarConsultaRet = de.FAguardarConsultaRet;
  SetTentativas(de.FTentativas);
  SetIntervaloTentativas(de.FIntervaloTentativas);
  FAjustaAguardaConsultaRet = de.FAjustaAguardaConsultaRet;
  FSalvar = de.FSalvar;
  FParams = de.FParams;
}

void TWebServicesConf::LerParams() {
  std::string texto = LerParamsArquivo();
  // A file that exists but is empty also falls through to the resource.
  if (texto.empty()) texto = LerParamsRecurso();
  FParams = DividirLinhas(texto);
}

std::string TWebServicesConf::ParamsTexto() const {
  return JuntarLinhas(FParams);
}

void TWebServicesConf::SetUF(const std::string& v) {
  const int codigo = SiglaUFParaCodigo(v);
  // For an unknown sigla (code 0 or less), both UF and code stay as they were, so the pair always
  // agrees.
  if (codigo <= 0) return;
  FUF = v;
  FUFCodigo = codigo;
}

void TWebServicesConf::SetAmbiente(TdoxTipoAmbiente v) {
  FAmbiente = v;
  // Only production maps to 1; any other environment gives 2.
  FAmbienteCodigo = v == TdoxTipoAmbiente::taProducao ? 1 : 2;
}

void TWebServicesConf::SetProxyHost(const std::string& v) {
  AtualizarComFachada(FProxyHost, v, FConfiguracoes.Owner().SSL(), &TDFeSSL::SetProxyHost);
}

void TWebServicesConf::SetProxyPort(const std::string& v) {
  AtualizarComFachada(FProxyPort, v, FConfiguracoes.Owner().SSL(), &TDFeSSL::SetProxyPort);
}

void TWebServicesConf::SetProxyUser(const std::string& v) {
  AtualizarComFachada(FProxyUser, v, FConfiguracoes.Owner().SSL(), &TDFeSSL::SetProxyUser);
}

void TWebServicesConf::SetProxyPass(const std::string& v) {
  AtualizarComFachada(FProxyPass, v, FConfiguracoes.Owner().SSL(), &TDFeSSL::SetProxyPass);
}

void TWebServicesConf::SetTentativas(int v) {
  FTentativas = v <= 0 ? 5 : v;
}

void TWebServicesConf::SetIntervaloTentativas(std::uint32_t v) {
  FIntervaloTentativas = v < 1000 ? 1000 : v;
}

void TWebServicesConf::SetTimeOut(std::int32_t v) {
  // The time-out reaches the facade only through here, and Assign never calls it.
  AtualizarComFachada(FTimeOut, v, FConfiguracoes.Owner().SSL(), &TDFeSSL::SetTimeOut);
}

}  // namespace quorel
