#include "status/TRetConsStatServDFe.h"

#include <algorithm>
#include <exception>

#include "xml/BuscaTexto.h"

namespace quorel {

namespace {

// cStat as 3 or 4 decimal digits, blanks around them allowed as a parser would trim them (0 when the
// group has none). A sign, a letter O for a zero or blanks between the digits make no number: the
// reader's usual tolerance (the digits picked out of the text) would turn "-107" into a success.
// False for such a cStat.
bool LerCStat(std::string_view grupo, std::int32_t& cStat) {
  cStat = 0;
  constexpr std::string_view abre = "<cStat>", fecha = "</cStat>", brancos = " \t\r\n";
  const std::size_t a = AcharSemCaixa(grupo, abre);
  const std::size_t f = a == std::string_view::npos ? a : AcharSemCaixa(grupo, fecha, a + abre.size());
  if (f == std::string_view::npos) return true;
  std::string_view texto = grupo.substr(a + abre.size(), f - a - abre.size());
  texto.remove_prefix(std::min(texto.size(), texto.find_first_not_of(brancos)));
  texto.remove_suffix(texto.size() - std::min(texto.size(), texto.find_last_not_of(brancos) + 1));
  if (texto.size() < 3 || texto.size() > 4 || texto.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  for (const char c : texto) cStat = cStat * 10 + (c - '0');
  return true;
}

}  // namespace

bool TRetConsStatServDFe::LerRetorno(std::initializer_list<std::string_view> raizes, bool versaoDaRaiz) {
  using enum TdoxTipoCampo;
  try {
    FLeitor.SetGrupo(FLeitor.Arquivo());
    std::string_view raiz;
    for (const std::string_view r : raizes) {
      if (!FLeitor.rExtrai(1, r).empty()) {
        raiz = r;
        break;
      }
    }
    if (raiz.empty()) return false;

    TCamposRetornoStatus& c = FCampos;
    c.versao = versaoDaRaiz ? FLeitor.rAtributo("versao", raiz) : FLeitor.rAtributo("versao");
    bool ok = false;
    c.tpAmb = TextoParaAmbiente(ok, FLeitor.rCampo(tcStr, "tpAmb").ComoTexto());
    c.verAplic = FLeitor.rCampo(tcStr, "verAplic").ComoTexto();
    // The server's reason is kept even beside a cStat that makes no number: it says what went wrong.
    const bool cStatLido = LerCStat(FLeitor.Grupo(), c.cStat);
    c.xMotivo = FLeitor.rCampo(tcStr, "xMotivo").ComoTexto();
    if (!cStatLido) return false;
    c.cUF = FLeitor.rCampo(tcInt, "cUF").ComoInteiro();
    c.dhRecbtoRecebido = FLeitor.rCampo(tcStr, "dhRecbto").ComoTexto();
    c.dhRecbto = FLeitor.rCampo(tcDatHor, "dhRecbto").ComoDataHora();
    c.tMed = FLeitor.rCampo(tcInt, "tMed").ComoInteiro();
    c.dhRetornoRecebido = FLeitor.rCampo(tcStr, "dhRetorno").ComoTexto();
    c.dhRetorno = FLeitor.rCampo(tcDatHor, "dhRetorno").ComoDataHora();
    c.xObs = FLeitor.rCampo(tcStr, "xObs").ComoTexto();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quorel
