/*
 * Builds NF-e, NFC-e, CT-e and MDF-e components for tests. CriarComponente creates the family's
 * component and sets its model and version, then Montar applies the shared settings from TAjustes,
 * optionally replaces the facade's SSL back end with the in-memory SEFAZ, and returns the
 * component with pointers to its status service. Those pointers point into the component, so they
 * are usable only while the TComponenteTeste that owns it is alive. Small helpers list and read
 * the files of a temporary folder, and a fixed service table text serves tests that load their own
 * services file.
 */
#include "tests/dfe/ComponentesTeste.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dfe/TZeltCTe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNFe.h"
#include "dfe/status/TCTeStatusServico.h"
#include "dfe/status/TMDFeStatusServico.h"
#include "dfe/status/TNFeStatusServico.h"
#include "tests/support/PastaTemporaria.h"

namespace quorel::teste {

// Only regular files are listed, not subfolders. Sorting makes the result independent of directory
// iteration order, so tests can compare it with a fixed list.
std::vector<std::string> ArquivosDe(const TPastaTemporaria& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : std::filesystem::directory_iterator(pasta.Caminho()))
    if (e.is_regular_file()) nomes.push_back(e.path().filename().string());
  std::ranges::sort(nomes);
  return nomes;
}

// Reads the whole file in binary, so line endings are kept as written. A missing file gives an
// empty string, because the stream simply fails and nothing is copied.
std::string ArquivoDaPasta(const TPastaTemporaria& pasta, const std::string& nome) {
  std::ifstream f(pasta.Caminho() / nome, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A value outside the four enumerators falls through the switch and gives an empty string.
const char* NomeFamilia(TFamilia f) {
  switch (f) {
    case TFamilia::NFe:
      return "NFe";
    case TFamilia::NFCe:
      return "NFCe";
    case TFamilia::CTe:
      return "CTe";
    case TFamilia::MDFe:
      return "MDFe";
  }
  return "";
}

namespace {

// Schemas are looked up in the build's bin folder, with one subfolder per family name. NFCe is
// built with "NFe" here, so it shares the NF-e schemas.
std::string PastaSchemas(const char* familia) {
  return std::string(QUOREL_BINARY_DIR) + "/bin/Schemas/" + familia + "/";
}

template <class TComp, class TServico>
TComponenteTeste Montar(std::unique_ptr<TComp> c, const char* schemas, const TAjustes& a) {
  // These settings are applied before the back end is replaced. PastaSalvar and IniServicos are
  // set only when non-empty, so an empty value keeps the component's own default.
  TConfiguracoes& conf = c->Configuracoes();
  conf.WebServices().SetUF(a.UF);
  conf.WebServices().SetAmbiente(a.Ambiente);
  conf.Geral().SetFormaEmissao(a.FormaEmissao);
  conf.Arquivos().SetPathSchemas(PastaSchemas(schemas));
  if (!a.PastaSalvar.empty()) conf.Arquivos().SetPathSalvar(a.PastaSalvar);
  if (!a.IniServicos.empty()) conf.Arquivos().SetIniServicos(a.IniServicos);

  TComponenteTeste r;
  // The raw pointer is taken before the move, because sefaz is empty afterwards. SetSSLClass then
  // gives ownership to the facade, so r.Sefaz stays valid for as long as the component lives.
  if (a.SefazEmMemoria) {
    auto sefaz = std::make_unique<TSefazEmMemoria>(c->SSL());
    r.Sefaz = sefaz.get();
    c->SSL().SetSSLClass(std::move(sefaz));
  }
  // Servico and Campos both point at the same status object, seen through two of its bases.
  TServico& s = c->WebServices().StatusServico();
  r.Servico = &s;
  r.Campos = &s;
  // The component is moved last because c is still used above. Moving the unique_ptr does not move
  // the object, so the pointers taken from it remain valid.
  r.Componente = std::move(c);
  return r;
}

// Only "4.00" selects 4.00. Any other text, including an empty one, gives 3.10, and VersaoCTe maps
// the same way to 3.00.
TdoxVersaoDF VersaoNFe(const std::string& v) {
  return v == "4.00" ? TdoxVersaoDF::ve400 : TdoxVersaoDF::ve310;
}
TVersaoCTe VersaoCTe(const std::string& v) {
  return v == "4.00" ? TVersaoCTe::ve400 : TVersaoCTe::ve300;
}

}  // namespace

TComponenteTeste CriarComponente(TFamilia familia, const TAjustes& a) {
  switch (familia) {
    case TFamilia::NFe:
    case TFamilia::NFCe: {
      auto c = std::make_unique<TZeltNFe>();
      // NF-e and NFC-e share TZeltNFe; only the model set here tells them apart.
      c->Configuracoes().Geral().SetModeloDF(familia == TFamilia::NFCe ? TdoxModeloDF::moNFCe
                                                                       : TdoxModeloDF::moNFe);
      c->Configuracoes().Geral().SetVersaoDF(VersaoNFe(a.Versao));
      return Montar<TZeltNFe, TNFeStatusServico>(std::move(c), "NFe", a);
    }
    case TFamilia::CTe: {
      auto c = std::make_unique<TZeltCTe>();
      c->Configuracoes().Geral().SetVersaoDF(VersaoCTe(a.Versao));
      return Montar<TZeltCTe, TCTeStatusServico>(std::move(c), "CTe", a);
    }
    case TFamilia::MDFe: {
      auto c = std::make_unique<TZeltMDFe>();
      // MDF-e always gets 3.00, and a.Versao is not read for this family.
      c->Configuracoes().Geral().SetVersaoDF(TVersaoMDFe::ve300);
      return Montar<TZeltMDFe, TMDFeStatusServico>(std::move(c), "MDFe", a);
    }
  }
  // Reached only for a value outside the enumeration, since every listed case returns.
  throw std::logic_error("família desconhecida");
}

// Each section is named family_UF_letter, and a Usar key names another section, for example
// NFe_SC_P names NFe_SVRS_P. NFCe_CE_P has no keys, and CTe_SP_H lists only version 3.00, so tests
// can reach both of these situations.
const char* const kTabelaServicosTeste = R"([NFe_MA_P]
NfeConsultaCadastro_2.00=https://sistemas.sefaz.ma.gov.br/wscadastro/CadConsultaCadastro2
Usar=NFe_SVAN_P

[NFe_SVAN_P]
NfeStatusServico_3.10=https://www.sefazvirtual.fazenda.gov.br/NfeStatusServico2/NfeStatusServico2.asmx
NfeStatusServico_4.00=https://www.sefazvirtual.fazenda.gov.br/NFeStatusServico4/NFeStatusServico4.asmx

[NFe_SP_P]
NfeStatusServico_3.10=https://nfe.fazenda.sp.gov.br/ws/nfestatusservico2.asmx
NfeStatusServico_4.00=https://nfe.fazenda.sp.gov.br/ws/nfestatusservico4.asmx

[NFe_BA_P]
NfeStatusServico_3.10=https://nfe.sefaz.ba.gov.br/webservices/NfeStatusServico/NfeStatusServico.asmx
NfeStatusServico_4.00=https://nfe.sefaz.ba.gov.br/webservices/NFeStatusServico4/NFeStatusServico4.asmx

[NFCe_BA_P]
Usar=NFCe_SVRS_P

[NFCe_SVRS_P]
NfeStatusServico_3.10=https://nfce.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico2.asmx
NfeStatusServico_4.00=https://nfce.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx

[NFe_SC_P]
Usar=NFe_SVRS_P

[NFe_SVRS_P]
NfeStatusServico_3.10=https://nfe.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico2.asmx
NfeStatusServico_4.00=https://nfe.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx

[NFCe_CE_P]

[CTe_SP_P]
CTeStatusServico_3.00=https://nfe.fazenda.sp.gov.br/cteWEB/services/CteStatusServico.asmx
CTeStatusServico_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx

[CTe_SP_H]
CTeStatusServico_3.00=https://homologacao.nfe.fazenda.sp.gov.br/cteWEB/services/CteStatusServico.asmx

[MDFe_MA_P]
Usar=MDFe_SVRS_P

[MDFe_SP_P]
Usar=MDFe_SVRS_P

[MDFe_SVRS_P]
MDFeStatusServico_3.00=https://mdfe.svrs.rs.gov.br/ws/MDFeStatusServico/MDFeStatusServico.asmx
)";

}  // namespace quorel::teste
