/*
 * Names the NF-e/NFC-e status service and action by layout version and settings, and lists the
 * 3.10 and 4.00 reply wrappers. After the shared reading, it shifts a receipt time from an SVRS
 * host that is about an hour off.
 */
#include "dfe/status/TNFeStatusServico.h"

#include <array>
#include <chrono>

#include "xml/Fuso.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

// Hosts of the shared SVRS authoriser in the address table (NF-e and NFC-e, both environments).
constexpr std::array<std::string_view, 4> kHostsSVRS = {
    "nfe.svrs.rs.gov.br", "nfe-homologacao.svrs.rs.gov.br", "nfce.svrs.rs.gov.br",
    "nfce-homologacao.svrs.rs.gov.br"};

// The host part of an URL ("https://host:port/path" gives "host"), in lower case.
std::string HostDaURL(std::string_view url) {
  // Without a scheme, the text is taken as starting with the host: "nfe.svrs.rs.gov.br:443/ws"
  // gives "nfe.svrs.rs.gov.br".
  if (const auto p = url.find("://"); p != std::string_view::npos) url.remove_prefix(p + 3);
  url = url.substr(0, url.find_first_of("/:?#"));
  return Minusculas(url);
}

bool EhURLdoSVRS(std::string_view url) {
  const std::string host = HostDaURL(url);
  // Only an exact host match counts, so another subdomain is not treated as SVRS.
  for (const std::string_view h : kHostsSVRS)
    if (host == h) return true;
  return false;
}

// The 3.10 result names, then the one wrapper of every 4.00 reply.
constexpr std::string_view kResultado[] = {"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult",
                                           "nfeResultMsg"};

}  // namespace

TNFeStatusServico::TNFeStatusServico(TZeltNFe& AOwner) : TStatusServicoFamilia(AOwner) {
  Clear();
}

void TNFeStatusServico::DefinirServicoEAction() {
  const std::string prefixo = GerarPrefixoServico();
  const TGeralConfNFe& geral = FPConfiguracoesNFe.Geral();
  if (VersaoServicoNumero() >= 4.0) {
    FPServico = prefixo + "NFeStatusServico4";
    FPSoapAction = FPServico + "/nfeStatusServicoNF";
  } else if (FPConfiguracoes.WebServices().UFCodigo() == 29 && geral.ModeloDF() == TdoxModeloDF::moNFe &&
             geral.VersaoDF() == TdoxVersaoDF::ve310 && geral.FormaEmissao() == TdoxTipoEmissao::teNormal) {
    // Bahia's own NF-e 3.10 service.
    FPServico = prefixo + "NfeStatusServico";
    FPSoapAction = FPServico + "/NfeStatusServicoNF";
  } else {
    // Here the action is the bare service name, with no operation appended.
    FPServico = prefixo + "NfeStatusServico2";
    FPSoapAction = FPServico;
  }
}

std::span<const std::string_view> TNFeStatusServico::NomesDoResultado() const {
  return kResultado;
}

bool TNFeStatusServico::TratarResposta() {
  const bool resultado = TStatusServicoFamilia::TratarResposta();
  // The family step runs first, so the correction sees this reply's fields, and its result (cStat
  // equal to 107) is kept unchanged.
  FCampos.dhRecbto = CorrigirRecebimento(FCampos.dhRecbto);
  return resultado;
}

TDataHora TNFeStatusServico::CorrigirRecebimento(TDataHora dhRecbto) const {
  // An absent time stays absent.
  if (dhRecbto.Vazia() || !EhURLdoSVRS(FPURL)) return dhRecbto;
  using std::chrono::minutes;
  const auto distancia = std::chrono::abs(std::chrono::duration_cast<minutes>(dhRecbto - TDataHora::Agora()));
  // A receipt stamped 15:00 read at 14:00 is 60 minutes off in either direction; unless the UF is
  // then in daylight-saving time, 14:00 is returned.
  if (distancia > minutes(50) && !HorarioDeVeraoUF(CodigoParaSiglaUF(FCampos.cUF), dhRecbto))
    return dhRecbto - minutes(60);
  return dhRecbto;
}

}  // namespace quorel
