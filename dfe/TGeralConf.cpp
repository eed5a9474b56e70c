/*
 * Keeps the general settings, deriving the emission form's numeric code and passing each back-end
 * choice on to the owning component's SSL facade; Assign copies through those two setters so both
 * follow.
 */
#include "dfe/TGeralConf.h"

#include <array>
#include <string_view>

#include "dfe/TConfiguracoes.h"
#include "dfe/TZeltDFe.h"

namespace quorel {

TGeralConf::TGeralConf(TConfiguracoes& AConfiguracoes)
    : FConfiguracoes(AConfiguracoes), FFormatoAlerta(kFormatoAlertaPadrao) {}

// Copies the format through FormatoAlerta(), so a source format with no placeholder arrives as the
// default text; IdentarXML is not copied.
void TGeralConf::Assign(const TGeralConf& DeGeralConf) {
  SetSSLLib(DeGeralConf.SSLLib());
  SetFormaEmissao(DeGeralConf.FormaEmissao());
  FSalvar = DeGeralConf.FSalvar;
  FExibirErroSchema = DeGeralConf.FExibirErroSchema;
  FFormatoAlerta = DeGeralConf.FormatoAlerta();
  FRetirarAcentos = DeGeralConf.FRetirarAcentos;
  FRetirarEspacos = DeGeralConf.FRetirarEspacos;
  FValidarDigest = DeGeralConf.FValidarDigest;
}

void TGeralConf::SetSSLLib(TSSLLib v) {
  FSSLLib = v;
  FConfiguracoes.Owner().SSL().SetSSLLib(v);
}

void TGeralConf::SetFormaEmissao(TdoxTipoEmissao v) {
  FFormaEmissao = v;
  // The code is parsed from the emission form's text. std::stoi throws when that text has no
  // leading number.
  FFormaEmissaoCodigo = std::stoi(EmissaoParaTexto(v));
}

std::string TGeralConf::FormatoAlerta() const {
  static constexpr std::array<std::string_view, 5> kMarcadores = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%",
                                                                  "%DESCRICAO%"};
  // One of the five placeholders is enough. An empty stored format matches none and so yields the
  // default.
  for (std::string_view marcador : kMarcadores) {
    if (FFormatoAlerta.find(marcador) != std::string::npos) return FFormatoAlerta;
  }
  return kFormatoAlertaPadrao;
}

}  // namespace quorel
