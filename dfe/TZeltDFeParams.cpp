// The service address table of TZeltDFe: loading, key and section lookup, schema-file versions.

#include <algorithm>
#include <filesystem>

#include "dfe/TConfiguracoes.h"
#include "dfe/TZeltDFe.h"
#include "dfe/TabelaServicos.h"
#include "xml/Codigos.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

// Spells a version as the table keys and schema names do, with '.' and two decimals: 4 gives
// "4.00", 3.1 gives "3.10".
std::string TextoVersao(double versao) {
  return RealParaTexto(".", "0.00", versao);
}

// ASCII-only lowering: bytes outside A–Z, UTF-8 ones included, pass unchanged.
char DobrarCaixa(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders names ignoring ASCII case, so names differing only in case compare equal.
bool MenorSemCaixa(std::string_view a, std::string_view b) {
  return std::ranges::lexicographical_compare(a, b, {}, DobrarCaixa, DobrarCaixa);
}

// Names (without folder) of the regular files "*.xsd" of the folder, the extension in any case.
std::vector<std::string> ListarSchemas(const std::string& pasta) {
  std::vector<std::string> nomes;
  std::error_code erro;  // a missing or unreadable folder lists nothing
  for (std::filesystem::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
    std::error_code e;
    if (!it->is_regular_file(e)) continue;
    std::string nome = it->path().filename().string();
    // Needs a character before the extension, so a file named just ".xsd" is left out.
    if (nome.size() > 4 && IguaisSemCaixa(std::string_view(nome).substr(nome.size() - 4), ".xsd"))
      nomes.push_back(std::move(nome));
  }
  // The fixed order decides which of several matching files AchaArquivoSchema picks: the first
  // one.
  std::ranges::sort(nomes, MenorSemCaixa);
  return nomes;
}

}  // namespace

// With ApenasSeNaoCarregado a loaded table is kept; otherwise it is rebuilt from the current
// parameter text under the name of the table already held, so FPIniParams must not be null here.
void TZeltDFe::CarregarParams(bool ApenasSeNaoCarregado) {
  if (ApenasSeNaoCarregado && FPIniParamsCarregado) return;
  TWebServicesConf& ws = FPConfiguracoes->WebServices();
  if (ws.Params().empty()) ws.LerParams();
  FPIniParams = TabelaDeServicos(FPIniParams->NomeArquivo(), ws.ParamsTexto());
  FPIniParamsCarregado = true;
}

// Tries "<service>_<version>" for the asked version, then the highest listed version below it,
// then the bare service name with Versao 0. E.g. asked 4.10 with _3.10 and _4.00 listed gives the
// _4.00 URL and Versao 4.00.
std::string TZeltDFe::LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico,
                                              double& Versao, std::string* Chave) {
  const double pedida = Versao;
  double achada = 0;
  CarregarParams(true);
  const TMemIni& ini = *FPIniParams;
  // A missing section leaves Versao and Chave untouched.
  if (!ini.SecaoExiste(NomeSessao)) return {};

  const std::string prefixo = NomeServico + "_";
  std::string chave = prefixo + TextoVersao(pedida);
  // A key present with an empty value counts as absent.
  if (!ini.LerString(NomeSessao, chave).empty()) achada = pedida;

  if (achada == 0) {
    // The highest listed version not above the one asked for; the first listed among equals.
    for (const std::string& k : ini.LerChaves(NomeSessao)) {
      if (!k.starts_with(prefixo) || ini.LerString(NomeSessao, k).empty()) continue;
      // A suffix that does not parse reads as 0 and never wins.
      const double v = TextoParaReal(std::string_view(k).substr(prefixo.size()), 0);
      if (v > achada && v <= pedida) {
        achada = v;
        chave = k;
      }
    }
  }
  Versao = achada;
  if (achada == 0) chave = NomeServico;
  std::string url = ini.LerString(NomeSessao, chave);
  if (Chave) *Chave = url.empty() ? std::string() : chave;
  return url;
}

// Sections are "<model>_<UF>_<P|H>", e.g. NFe, SP and production give "NFe_SP_P"; any other
// environment gives H. A section lacking the service may point elsewhere with its "Usar" key.
std::string TZeltDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                         TdoxTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                         double& Versao, TChaveServico* Onde) {
  // Cleared first, so every path that finds no URL leaves it empty.
  if (Onde) *Onde = {};
  if (ModeloDFe.empty()) {
    GerarException("ModeloDFe não pode ser vazio");
    return {};
  }
  if (UF.empty()) {
    GerarException("UF não pode ser vazia");
    return {};
  }

  const std::string sessao =
      ModeloDFe + "_" + UF + "_" + (TipoAmbiente == TdoxTipoAmbiente::taProducao ? "P" : "H");
  double v = Versao;
  std::string chave;
  std::string URL = LerServicoChaveDeParams(sessao, NomeServico, v, &chave);
  std::string secao = sessao;
  if (URL.empty()) {
    if (!FPIniParams->SecaoExiste(sessao)) {
      GerarException("Sessão \"" + sessao + "\", não encontrada no arquivo \"" +
                     FPConfiguracoes->WebServices().ResourceName() + "\"");
    } else if (const std::string usar = FPIniParams->LerString(sessao, "Usar"); !usar.empty()) {
      // One level only: a target that itself just redirects yields no URL.
      v = Versao;
      // Retries from the asked version, since the failed lookup left v at 0.
      URL = LerServicoChaveDeParams(usar, NomeServico, v, &chave);
      secao = usar;
    }
  }
  // Records the section actually used, a redirect target included.
  if (Onde && !URL.empty()) *Onde = {secao, chave};

  // The schema file present for the requested version decides the effective version.
  if (const std::string nome = NomeServicoToNomeSchema(NomeServico); !nome.empty()) {
    // Starts from the asked version, not the table's: an exact file keeps it, otherwise it drops
    // to the highest file below or to 0, and only a positive result overrides. E.g. asked 4.00
    // with only a _v3.10 schema gives 3.10.
    double s = Versao;
    AchaArquivoSchema(nome, s);
    if (s > 0) v = s;
  }
  Versao = v;
  return URL;
}

// Only the effective version; the URL is dropped.
double TZeltDFe::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                   TdoxTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                   double VersaoBase) {
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase);
  return VersaoBase;
}

std::string TZeltDFe::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TdoxTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase) {
  return LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase);
}

// Local is the UF or an authoriser name such as "SVC-AN"; model and environment come from the
// component.
std::string TZeltDFe::LerServicoDaFamilia(const std::string& Local, const std::string& NomeServico,
                                          double VersaoConfigurada, double& Versao, TChaveServico* Onde) {
  Versao = VersaoConfigurada;
  return LerServicoDeParams(GetNomeModeloDFe(), Local, FPConfiguracoes->WebServices().Ambiente(), NomeServico,
                            Versao, Onde);
}

// Always the configured UF, never a contingency authoriser.
std::string TZeltDFe::LerVersaoDaFamilia(const std::string& NomeServico, double VersaoConfigurada) {
  const TWebServicesConf& ws = FPConfiguracoes->WebServices();
  return TextoVersao(
      LerVersaoDeParams(GetNomeModeloDFe(), ws.UF(), ws.Ambiente(), NomeServico, VersaoConfigurada));
}

// An empty schema name lets the table's version stand; families override this.
std::string TZeltDFe::NomeServicoToNomeSchema(const std::string& /*NomeServico*/) const {
  return {};
}

// The listing is cached on first use and kept while non-empty, so files added later go unseen; an
// empty folder raises on every call. Paths join folder and name with nothing between.
std::string TZeltDFe::AchaArquivoSchema(const std::string& NomeSchema, double& Versao) {
  if (NomeSchema.empty()) return {};

  const std::string pasta = FPConfiguracoes->Arquivos().PathSchemas();
  if (FListaDeSchemas.empty()) {
    FListaDeSchemas = ListarSchemas(pasta);
    if (FListaDeSchemas.empty()) {
      GerarException("Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta);
      return {};
    }
  }

  // E.g. "consStatServ" with 4 looks for "consStatServ_v4.00.xsd", with 0 for "consStatServ.xsd".
  const std::string procurado =
      Versao != 0 ? NomeSchema + "_v" + TextoVersao(Versao) + ".xsd" : NomeSchema + ".xsd";
  const auto it = std::ranges::find_if(FListaDeSchemas,
                                       [&](const std::string& n) { return IguaisSemCaixa(n, procurado); });
  if (it != FListaDeSchemas.end()) return pasta + *it;

  // No file for that version: the highest one present that is not above it.
  const double pedida = Versao;
  // 0 on return tells the caller no versioned file matched.
  Versao = 0;
  const std::string* achado = nullptr;
  if (pedida > 0) {
    const std::string prefixo = NomeSchema + "_v";
    for (const std::string& n : FListaDeSchemas) {
      if (!n.starts_with(prefixo) || n.size() < prefixo.size() + 4) continue;
      const double v =
          TextoParaReal(std::string_view(n).substr(prefixo.size(), n.size() - prefixo.size() - 4), 0);
      // E.g. files _v3.10 and _v4.00 asked 4.10 give 4.00; asked 3.00, none.
      if (v > 0 && v > Versao && v <= pedida) {
        Versao = v;
        achado = &n;
      }
    }
  }
  return achado ? pasta + *achado : std::string();
}

}  // namespace quorel
