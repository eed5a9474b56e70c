/*
 * Declares the option groups several commands share on a CLI11 app, checks their combinations, and
 * reads the typed UF, family and environment texts. The Declarar* functions only bind options to
 * fields, taking the built-in help text when the caller passes none (Ajuda). The Conferir*
 * functions check the bound values after parsing, and the Ler* functions turn typed lists into
 * values. All of them report problems as EArgumento. Itens splits the comma lists for both LerUFs
 * and LerFamilias.
 */
#include "cli/OpcoesLinha.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "xml/Texto.h"

namespace quorel::cli {

namespace {

// The non-empty items of comma-separated lists ("SP,MG" given once or in several options).
std::vector<std::string> Itens(const std::vector<std::string>& listas) {
  std::vector<std::string> itens;
  for (const std::string& lista : listas) {
    std::size_t inicio = 0;
    // Using `<=` lets the part after the last comma, or a list with no comma, still be read.
    // find's npos is clamped to the size, ending the loop. Empty parts are skipped, so "SP,,MG,"
    // gives SP and MG.
    while (inicio <= lista.size()) {
      const std::size_t fim = std::min(lista.find(',', inicio), lista.size());
      if (fim > inicio) itens.push_back(lista.substr(inicio, fim - inicio));
      inicio = fim + 1;
    }
  }
  return itens;
}

std::string Ajuda(std::string_view dada, std::string_view padrao) {
  return std::string(dada.empty() ? padrao : dada);
}

}  // namespace

// The families' names (machine names, or labels for people), in chain order; only the default ones when
// SoPadrao. "NFe, CTe ou MDFe".
std::string NomesDasFamilias(bool SoPadrao, std::string_view separador, std::string_view ultimo,
                             bool Rotulos) {
  // `ultimo` goes only before the last name. With ", " and " ou ", three names give "NFe, CTe ou
  // MDFe", and one name gives just that name.
  std::vector<std::string_view> nomes;
  for (const TFamilia& f : Familias())
    if (!SoPadrao || f.Padrao) nomes.push_back(Rotulos ? f.Rotulo : f.Nome);
  std::string t;
  for (std::size_t i = 0; i < nomes.size(); ++i) {
    if (i > 0) t += i + 1 == nomes.size() ? ultimo : separador;
    t += nomes[i];
  }
  return t;
}

std::string AjudaFamilias(std::string_view Padrao) {
  // With no `Padrao` given, the default part of the help lists the families marked Padrao.
  std::string t = "famílias, separadas por vírgula: " + NomesDasFamilias(false, ",", ",") + " (padrão " +
                  (Padrao.empty() ? NomesDasFamilias(true, ",", ",") : std::string(Padrao)) + ")";
  for (const TFamilia& f : Familias())
    if (!f.Abrange.empty())
      t += "; " + std::string(f.Abrange) + " são respondidos pelo serviço de status do " +
           std::string(f.Rotulo);
  return t;
}

void DeclararCertificado(CLI::App& app, TOpcoesCertificado& o, std::string_view ajudaSerie,
                         std::string_view ajudaPfx) {
  app.add_option("--serie,-s", o.NumeroSerie,
                 Ajuda(ajudaSerie, "número de série do certificado no repositório (veja certificados)"))
      ->type_name("SÉRIE");
  app.add_option("--pfx", o.ArquivoPFX, Ajuda(ajudaPfx, "arquivo PFX/P12 do certificado"))
      ->type_name("ARQUIVO");
  DeclararSenha(app, o);
}

void DeclararSenha(CLI::App& app, TOpcoesSenha& o) {
  app.add_option("--senha-arquivo", o.SenhaArquivo, "arquivo cuja primeira linha é a senha do PFX ou o PIN")
      ->type_name("ARQUIVO");
  app.add_option("--senha-env", o.SenhaVariavel, "variável de ambiente com a senha do PFX ou o PIN")
      ->type_name("VARIÁVEL");
}

void DeclararRede(CLI::App& app, TOpcoesRede& o, std::string_view ajudaTempoLimite,
                  std::string_view ajudaVerificarServidor) {
  app.add_option("--tempo-limite", o.TempoLimiteMs,
                 Ajuda(ajudaTempoLimite, "tempo limite de cada chamada, em ms"))
      ->type_name("MS");
  app.add_flag("--verificar-servidor", o.VerificarServidor,
               Ajuda(ajudaVerificarServidor,
                     "recusa servidor da SEFAZ que não comprovar sua identidade (cadeia ICP-Brasil, nome, "
                     "validade, chave forte)"));
  app.add_option("--proxy", o.Proxy, "proxy HTTP, host:porta")->type_name("HOST:PORTA");
  app.add_option("--proxy-usuario", o.ProxyUsuario, "usuário do proxy (senha em QUOREL_PROXY_SENHA)")
      ->type_name("USUÁRIO");
}

void DeclararArquivoServicos(CLI::App& app, std::string& arquivo, std::string_view ajuda) {
  app.add_option("--servicos", arquivo, Ajuda(ajuda, "arquivo INI com os endereços dos serviços"))
      ->type_name("ARQUIVO");
}

void DeclararLogs(CLI::App& app, std::string& pasta, std::string_view ajuda) {
  app.add_option("--logs", pasta, Ajuda(ajuda, "pasta onde gravar os XML enviados e recebidos"))
      ->type_name("PASTA");
}

void DeclararArquivoHistorico(CLI::App& app, std::string& arquivo) {
  app.add_option("--historico", arquivo,
                 "arquivo do histórico (padrão $XDG_DATA_HOME/quorel/historico.sqlite)")
      ->type_name("ARQUIVO");
}

void DeclararJson(CLI::App& app, bool& json) {
  app.add_flag("--json", json, "saída em JSON");
}

// Both password sources set at once is an error; neither set passes.
void ConferirSenha(const TOpcoesSenha& o) {
  if (!o.SenhaArquivo.empty() && !o.SenhaVariavel.empty())
    throw EArgumento("Use --senha-arquivo ou --senha-env, não os dois");
}

void ConferirCertificado(const TOpcoesCertificado& o) {
  // The password check also runs when the certificate choice passes.
  if (!o.NumeroSerie.empty() && !o.ArquivoPFX.empty()) throw EArgumento("Use --serie ou --pfx, não os dois");
  ConferirSenha(o);
}

void ConferirRede(const TOpcoesRede& o) {
  // Zero passes and means the components' default.
  if (o.TempoLimiteMs < 0) throw EArgumento("Tempo limite inválido");
  // Only checks that a ':' is present; the port itself is not read.
  if (!o.Proxy.empty() && o.Proxy.find(':') == std::string::npos)
    throw EArgumento("Proxy sem porta: " + o.Proxy + " (use host:porta)");
}

TdoxTipoAmbiente LerAmbiente(const std::string& v) {
  // The text is upper-cased before comparing, so "producao", "P" and "1" all give production.
  const std::string a = Maiusculas(v);
  if (a == "PRODUCAO" || a == "PRODUÇÃO" || a == "1" || a == "P") return TdoxTipoAmbiente::taProducao;
  if (a == "HOMOLOGACAO" || a == "HOMOLOGAÇÃO" || a == "2" || a == "H")
    return TdoxTipoAmbiente::taHomologacao;
  throw EArgumento("Ambiente desconhecido: " + v + " (use producao ou homologacao)");
}

TConjuntoFamilias LerFamilias(const std::vector<std::string>& nomes, bool Todas) {
  // Both a list and Todas is an error. No list gives the default-constructed set, and Todas gives
  // every family.
  if (Todas && !nomes.empty()) throw EArgumento("Use --familias ou --todas-familias, não os dois");
  if (Todas) return TConjuntoFamilias::Todas();
  if (nomes.empty()) return {};
  TConjuntoFamilias c = TConjuntoFamilias::Nenhuma();
  for (const std::string& nome : Itens(nomes)) {
    const auto f = FamiliaDoNome(nome);
    if (!f)
      throw EArgumento("Família desconhecida: " + nome + " (use " + NomesDasFamilias(false, ", ", " ou ") +
                       ")");
    c.Incluir(*f);
  }
  // Catches lists made only of commas, such as "--familias ,", which Itens turns into no names.
  if (c.Vazio()) throw EArgumento("Nenhuma família informada em --familias");
  return c;
}

// Each item is upper-cased, so "sp" becomes "SP". Duplicates are kept, and no list gives an empty
// vector, which callers read as all UFs.
std::vector<std::string> LerUFs(const std::vector<std::string>& listas) {
  std::vector<std::string> siglas;
  for (const std::string& item : Itens(listas)) {
    const std::string sigla = Maiusculas(item);
    // A sigla whose code is not positive is rejected.
    if (SiglaUFParaCodigo(sigla) <= 0) throw EArgumento("UF desconhecida: " + sigla);
    siglas.push_back(sigla);
  }
  return siglas;
}

}  // namespace quorel::cli
