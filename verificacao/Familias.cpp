/*
 * Holds the table of document families and the kit functions each row uses to build, point and
 * query its component. Traits per component type give the status layout and the way document
 * folders are set. Kit instantiates the four function pointers for one component type and one
 * settings adjuster. Each kit function casts its argument to that row's type, so it must receive
 * the component that the same row's Criar built. A compile-time check ties each row's position to
 * its enumerator, so lookups index the table directly.
 */
#include "verificacao/Familias.h"

#include <filesystem>

#include "dfe/TZeltBPe.h"
#include "dfe/TZeltCTe.h"
#include "dfe/TZeltDCe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNF3e.h"
#include "dfe/TZeltNFCom.h"
#include "dfe/TZeltNFe.h"
#include "dfe/status/TCTeStatusServico.h"
#include "dfe/status/TMDFeStatusServico.h"
#include "dfe/status/TNFeStatusServico.h"
#include "verificacao/TComponentesVerificacao.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

// What differs between the component types, by type: the status layout and the typed file paths.
template <class TZ>
struct TTipoComponente;

// NFe, CTe and MDFe each point their download, save and document folders at the given path; only
// their layout enums and setter names differ.
template <>
struct TTipoComponente<TZeltNFe> {
  static constexpr TLayOut kLayoutStatus = TLayOut::LayNfeStatusServico;
  static void ApontarDocumentos(TZeltNFe& z, const std::string& p) {
    auto& a = z.Configuracoes().Arquivos();
    a.DownloadNFe().SetPathDownload(p);
    a.SetPathSalvar(p);
    a.SetPathNFe(p);
  }
};
template <>
struct TTipoComponente<TZeltCTe> {
  static constexpr TLayOutCTe kLayoutStatus = TLayOutCTe::LayCTeStatusServico;
  static void ApontarDocumentos(TZeltCTe& z, const std::string& p) {
    auto& a = z.Configuracoes().Arquivos();
    a.DownloadCTe().SetPathDownload(p);
    a.SetPathSalvar(p);
    a.SetPathCTe(p);
  }
};
template <>
struct TTipoComponente<TZeltMDFe> {
  static constexpr TLayOutMDFe kLayoutStatus = TLayOutMDFe::LayMDFeStatusServico;
  static void ApontarDocumentos(TZeltMDFe& z, const std::string& p) {
    auto& a = z.Configuracoes().Arquivos();
    a.DownloadMDFe().SetPathDownload(p);
    a.SetPathSalvar(p);
    a.SetPathMDFe(p);
  }
};

// Every family asked for its status only keeps its files in the save folder.
template <class T>
struct TTipoComponente<TZeltDFeStatus<T>> {
  // A status-only component takes its layout from its traits type T, and only its save folder is
  // set.
  static constexpr auto kLayoutStatus = T::kLayoutStatus;
  static void ApontarDocumentos(TZeltDFeStatus<T>& z, const std::string& p) {
    z.Configuracoes().Arquivos().SetPathSalvar(p);
  }
};

// The designed settings every component shares; Ajustar then sets each family's own.
void ConfigurarComum(TZeltDFe& c) {
  // Shared settings for every component: production environment, UF "MA", zero for
  // SetAguardarConsultaRet and "|" as the line break; the family adjuster runs afterwards.
  TConfiguracoes& cfg = c.Configuracoes();
  cfg.Geral().SetSSLLib(TSSLLib::libCapicomSoap);
  cfg.Geral().SetFormatoAlerta(kFormatoAlertaPadrao);
  cfg.WebServices().SetUF("MA");
  cfg.WebServices().SetAmbiente(TdoxTipoAmbiente::taProducao);
  cfg.WebServices().SetAguardarConsultaRet(0);
  cfg.WebServices().SetQuebradeLinha("|");
}

template <class TZ, auto Ajustar>
std::unique_ptr<TZeltDFe> Criar() {
  // The common settings come first and Ajustar second, so a family's adjuster can override any
  // shared general setting.
  auto z = std::make_unique<TZ>();
  ConfigurarComum(*z);
  Ajustar(z->Configuracoes().Geral());
  return z;
}

// The kit's functions receive the component their row's Criar built.
template <class TZ>
void ApontarPastas(TZeltDFe& c, const std::string& logs, const std::string& schemas) {
  // The unchecked cast relies on the component having come from this row's Criar.
  auto& z = static_cast<TZ&>(c);
  TTipoComponente<TZ>::ApontarDocumentos(z, logs);
  // Event files also go under the logs folder, and schemas go under the second folder given.
  z.Configuracoes().Arquivos().SetPathEvento(logs);
  z.Configuracoes().Arquivos().SetPathSchemas(schemas);
}

template <class TZ>
std::string UrlStatus(TZeltDFe& c) {
  double versao = 0;
  std::string url;
  // The version filled in by the address lookup is discarded; only the URL is returned, which is
  // empty when the table has none.
  static_cast<TZ&>(c).LerServicoDeParams(TTipoComponente<TZ>::kLayoutStatus, versao, url);
  return url;
}

template <class TZ>
TServicoStatusFamilia ServicoStatus(TZeltDFe& c) {
  auto& s = static_cast<TZ&>(c).WebServices().StatusServico();
  // The one status object serves both faces, as the callable web service and as the fields read
  // back.
  return {s, s};
}

template <class TZ, auto Ajustar>
constexpr TFamilia::TKit Kit() {
  // The order must match TKit's members: Criar, ApontarPastas, UrlStatus, ServicoStatus.
  return {Criar<TZ, Ajustar>, ApontarPastas<TZ>, UrlStatus<TZ>, ServicoStatus<TZ>};
}

void AjustarNFe(TGeralConfNFe& g) {
  g.SetVersaoDF(TdoxVersaoDF::ve400);
}
void AjustarNFCe(TGeralConfNFe& g) {
  // NFC-e uses the same component type as NF-e and differs only in the model set here.
  g.SetModeloDF(TdoxModeloDF::moNFCe);
  g.SetVersaoDF(TdoxVersaoDF::ve400);
}
void AjustarCTe(TGeralConfCTe& g) {
  g.SetVersaoDF(TVersaoCTe::ve400);
}
void AjustarMDFe(TGeralConfMDFe& g) {
  g.SetVersaoDF(TVersaoMDFe::ve300);
  g.SetRetirarAcentos(false);
}
// A family asked for its status only keeps the layout version its traits give.
void ComoNosTracos(TGeralConf&) {}

// clang-format off
constexpr std::array<TFamilia, kNumFamilias> kFamilias = {{
    {TFamiliaStatus::fsNFe, "NFe", "NF-e", "NFe", true, false, false,
     "Status da NFe", "NFe: ", "NFe: ", "Verificando Serviço da NFe...", "NFe/", "",
     Kit<TZeltNFe, AjustarNFe>()},
    {TFamiliaStatus::fsCTe, "CTe", "CT-e", "CTe", true, false, false,
     "Status do CTe", "CTe: ", "CTe: ", "Verificando Serviço da CTe...", "CTe/", "CT-e OS (67) e GTV-e (64)",
     Kit<TZeltCTe, AjustarCTe>()},
    {TFamiliaStatus::fsNFCe, "NFCe", "NFC-e", "NFe", true, true, true,
     "Status da NFCe", "NFCe: ", "NFCe: ", "Verificando Serviço da NFCe...", "NFe/", "",
     Kit<TZeltNFe, AjustarNFCe>()},
    {TFamiliaStatus::fsMDFe, "MDFe", "MDF-e", "MDFe", true, false, false,
     "Status da MDFe", "MDFe: ", "MDFe:: ", "Verificando Serviço da MDFe...", "MDFe/", "",
     Kit<TZeltMDFe, AjustarMDFe>()},
    {TFamiliaStatus::fsNFCom, "NFCom", "NFCom", "NFCom", false, false, false,
     "Status da NFCom", "NFCom: ", "NFCom: ", "Verificando Serviço da NFCom...", "NFCom/", "",
     Kit<TZeltNFCom, ComoNosTracos>()},
    {TFamiliaStatus::fsNF3e, "NF3e", "NF3e", "NF3e", false, false, false,
     "Status da NF3e", "NF3e: ", "NF3e: ", "Verificando Serviço da NF3e...", "NF3e/", "",
     Kit<TZeltNF3e, ComoNosTracos>()},
    {TFamiliaStatus::fsBPe, "BPe", "BP-e", "BPe", false, false, false,
     "Status do BPe", "BPe: ", "BPe: ", "Verificando Serviço do BPe...", "BPe/", "",
     Kit<TZeltBPe, ComoNosTracos>()},
    {TFamiliaStatus::fsDCe, "DCe", "DC-e", "DCe", false, false, false,
     "Status da DCe", "DCe: ", "DCe: ", "Verificando Serviço da DCe...", "DCe/", "",
     Kit<TZeltDCe, ComoNosTracos>()},
}};
// clang-format on

// A row out of place would mislabel every result.
static_assert([] {
  // Each row's Valor must equal its position, because Familia indexes by Indice; a swapped row
  // fails the build.
  for (std::size_t i = 0; i < kNumFamilias; ++i) {
    if (Indice(kFamilias[i].Valor) != i) return false;
  }
  return true;
}());

}  // namespace

const TFamilia& Familia(TFamiliaStatus f) noexcept {
  // A direct index with no search, which is valid for every enumerator since the table holds
  // kNumFamilias rows in order.
  return kFamilias[Indice(f)];
}

const std::array<TFamilia, kNumFamilias>& Familias() noexcept {
  return kFamilias;
}

std::string_view NomeFamilia(TFamiliaStatus f) noexcept {
  return Familia(f).Nome;
}

std::optional<TFamiliaStatus> FamiliaDoNome(std::string_view nome) {
  // Input is trimmed and uppercased, then compared with each uppercased name: " nfce " becomes
  // "NFCE", matches "NFCe" and gives fsNFCe, while an unknown name gives nullopt.
  const std::string m = Maiusculas(Aparar(nome));
  for (const TFamilia& f : kFamilias) {
    if (Maiusculas(f.Nome) == m) return f.Valor;
  }
  return std::nullopt;
}

TConjuntoFamilias::TConjuntoFamilias() : FBits(0) {
  for (const TFamilia& f : kFamilias) {
    // Rows marked Padrao here are NFe, CTe, NFCe and MDFe, so the default set has bits 0 to 3 on,
    // giving FBits 15.
    if (f.Padrao) Incluir(f.Valor);
  }
}

}  // namespace quorel
