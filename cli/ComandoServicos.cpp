/*
 * Runs the servicos command: it lists the status address table, or with --verificar fetches each
 * distinct endpoint's WSDL and judges it. Criar binds the options to TOpcoesComandoServicos,
 * Concluir turns their texts into typed filters, and ExecutarServicos checks the services file
 * before it picks Listar or Verificar. Both paths build the rows of the chosen families from
 * TComponentesVerificacao and filter them by environment and UF. They print them through the
 * public table and JSON functions at the end, which tests also use.
 */
#include "cli/ComandoServicos.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include "cli/ComandoStatus.h"
#include "cli/Preparacao.h"
#include "cli/TabelaTexto.h"
#include "dfe/TConfiguracoes.h"
#include "historico/RegistrosDeVerificacao.h"
#include "verificacao/TComponentesVerificacao.h"
#include "xml/TextoVisivel.h"

namespace quorel::cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kTraco = "—";
constexpr const char* kNenhumEndereco = "Nenhum endereço de status na tabela para o que foi pedido.\n";

std::string Ambiente(TdoxTipoAmbiente a) {
  return a == TdoxTipoAmbiente::taProducao ? "produção" : "homologação";
}

// "2025-04-15" as 15/04/2025; anything else as it came.
std::string DataBR(const std::string& iso) {
  // Only the shape is checked (ten characters, dashes at 4 and 7). "2025-04-15" becomes
  // "15/04/2025"; "15/04/2025" is returned as it came, through TextoVisivel.
  if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return TextoVisivel(iso);
  return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

// Empty text becomes JSON null, so an unknown source or date is null rather than "".
json TextoOuNulo(const std::string& s) {
  return s.empty() ? json(nullptr) : json(s);
}

json JsonLinha(const TLinhaServico& l) {
  return {{"familia", l.Familia},
          {"uf", l.EhUF() ? json(l.Local) : json(nullptr)},
          {"local", l.Local},
          {"ambiente", NomeAmbiente(l.Ambiente)},
          {"autorizador", l.Autorizador},
          {"servico", l.Servico},
          {"versao", l.Versao},
          {"url", l.URL},
          {"fonte", TextoOuNulo(l.Fonte)},
          {"confirmado", TextoOuNulo(l.Confirmado)}};
}

std::string Json(const json& j) {
  // A server's name that is not valid UTF-8 is shown with replacement characters rather than failing.
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// "NFe P: SP, MG; CTe P: 14 locais": which rows an endpoint serves, short enough for one line.
std::string Atende(const std::vector<TLinhaServico>& linhas) {
  // A vector keeps the groups in order of first appearance, where a map would sort them by key.
  std::vector<std::pair<std::string, std::vector<std::string>>> grupos;
  for (const TLinhaServico& l : linhas) {
    // The key is the family plus P for production or H for homologation, e.g. "NFe P".
    const std::string chave = l.Familia + (l.Ambiente == TdoxTipoAmbiente::taProducao ? " P" : " H");
    auto g = std::ranges::find(grupos, chave, &std::pair<std::string, std::vector<std::string>>::first);
    if (g == grupos.end()) g = grupos.insert(grupos.end(), {chave, {}});
    g->second.push_back(l.Local);
  }
  std::string t;
  for (const auto& [chave, locais] : grupos) {
    std::string lista;
    // More than three places are counted instead of named: five places give "5 locais", while SP
    // and MG give "SP,MG". Groups are joined with "; ", e.g. "NFe P: SP,MG; CTe P: 14 locais".
    if (locais.size() > 3) {
      lista = std::to_string(locais.size()) + " locais";
    } else {
      for (const std::string& local : locais) lista += (lista.empty() ? "" : ",") + local;
    }
    t += (t.empty() ? "" : "; ") + chave + ": " + lista;
  }
  return t;
}

std::vector<TLinhaServico> Filtrar(std::vector<TLinhaServico> linhas, const TOpcoesServicos& s) {
  // A row is dropped when an environment was chosen and differs, or when a UF list was given and
  // lacks its place. With neither filter, every row stays.
  std::erase_if(linhas, [&](const TLinhaServico& l) {
    return (s.Ambiente && l.Ambiente != *s.Ambiente) ||
           (!s.UFs.empty() && std::ranges::find(s.UFs, l.Local) == s.UFs.end());
  });
  return linhas;
}

int Listar(const TOpcoesComandoServicos& o, std::ostream& saida) {
  TComponentesVerificacao c(o.Servicos.Familias);
  if (!o.IniServicos.empty()) {
    // Each family's configuration gets the same absolute path to the INI file.
    const std::string ini = fs::absolute(o.IniServicos).string();
    c.ParaCada([&](TZeltDFe& z) { z.Configuracoes().Arquivos().SetIniServicos(ini); });
  }
  const std::vector<TLinhaServico> linhas = Filtrar(LinhasDasFamilias(c, o.Servicos.Familias), o.Servicos);
  if (o.Json)
    saida << Json(JsonDeServicos(linhas));
  else if (linhas.empty())
    saida << kNenhumEndereco;
  else
    saida << TabelaDeServicos(linhas);
  return kSaidaOk;
}

int Verificar(const TOpcoesComandoServicos& o, std::ostream& saida) {
  const TPreparo p = Preparar(o);
  TComponentesVerificacao c(o.Servicos.Familias);
  Aplicar(c, o, p);
  try {
    PrepararCertificados(c);  // a wrong password stops the run before any request
  } catch (const std::exception& e) {
    // Any failure to load the certificate is raised again as EArgumento, with the same text.
    throw EArgumento(e.what());
  }
  const std::vector<TLinhaServico> linhas = Filtrar(LinhasDasFamilias(c, o.Servicos.Familias), o.Servicos);

  // A long run says how far it got, on a terminal only, beside the output.
  std::size_t feitos = 0;
  // Progress goes to stderr only on a terminal, so redirected runs get no counter lines.
  const bool progresso = ::isatty(STDERR_FILENO) == 1;
  const auto aoVerificar = [&](const TEnderecoVerificado& e) {
    if (progresso)
      std::cerr << "[" << ++feitos << "] " << NomeSituacao(e.Avaliacao.Situacao) << " " << TextoVisivel(e.URL)
                << "\n";
  };
  const std::vector<TEnderecoVerificado> r =
      VerificarEnderecos(linhas, AcessoPelosComponentes(c), {}, aoVerificar);

  if (o.Json)
    saida << Json(JsonDaVerificacao(r));
  else if (r.empty())
    saida << kNenhumEndereco;
  else
    saida << TabelaDaVerificacao(r);
  // all_of is true on an empty list, so a run with nothing to check exits 0.
  return std::ranges::all_of(r, [](const TEnderecoVerificado& e) { return e.Avaliacao.Ok(); })
             ? kSaidaOk
             : kSaidaServicos;
}

}  // namespace

std::unique_ptr<TComando> TComandoServicos::Criar(CLI::App& c, const std::shared_ptr<TOpcoesPrograma>&) {
  auto comando = std::make_unique<TComandoServicos>();
  TOpcoesComandoServicos& o = comando->FOpcoes;
  TOpcoesServicos& s = o.Servicos;
  c.add_flag("--verificar", s.Verificar,
             "pede o WSDL (?wsdl) de cada endereço distinto, um por vez e com um segundo entre eles, e "
             "confere namespace, operação e binding SOAP 1.2; sai com 1 se algum não estiver ok");
  DeclararJson(c, o.Json);
  c.add_option("--uf,-u", s.UFsTexto, "só estas UFs, separadas por vírgula (padrão: toda a tabela)")
      ->type_name("LISTA");
  c.add_option("--ambiente,-a", s.AmbienteTexto, "só producao ou só homologacao (padrão os dois)")
      ->type_name("AMBIENTE");
  c.add_option("--familias,-f", s.FamiliasTexto, AjudaFamilias())->type_name("LISTA");
  c.add_flag("--todas-familias", s.TodasFamilias, "todas as famílias");
  DeclararArquivoServicos(c, o.IniServicos, "arquivo INI com os endereços (padrão: a tabela embutida)");
  DeclararCertificado(c, o, "--verificar: certificado de cliente do repositório",
                      "--verificar: arquivo PFX/P12 do certificado de cliente");
  DeclararRede(c, o, "tempo limite de cada pedido, em ms",
               "recusa servidor que não comprovar sua identidade (conta como falha de TLS)");
  DeclararLogs(c, o.PastaLogs, "--verificar: pasta onde gravar os WSDL recebidos");
  return comando;
}

void TComandoServicos::Concluir() {
  TOpcoesServicos& s = FOpcoes.Servicos;
  // The UFs are read first, then the environment (only when given; left unset it means both), then
  // the families. The certificate and network checks come last.
  s.UFs = LerUFs(s.UFsTexto);
  if (!s.AmbienteTexto.empty()) s.Ambiente = LerAmbiente(s.AmbienteTexto);
  s.Familias = LerFamilias(s.FamiliasTexto, s.TodasFamilias);
  ConferirCertificado(FOpcoes);
  ConferirRede(FOpcoes);
}

int ExecutarServicos(const TOpcoesComandoServicos& o, std::ostream& saida) {
  // This runs before either path, so an unreadable services file raises before anything is listed
  // or requested.
  ConferirArquivoServicos(o.IniServicos);
  return o.Servicos.Verificar ? Verificar(o, saida) : Listar(o, saida);
}

std::string TabelaDeServicos(const std::vector<TLinhaServico>& linhas) {
  std::vector<std::vector<std::string>> t = {
      {"FAMÍLIA", "UF", "AMBIENTE", "AUTORIZADOR", "VERSÃO", "URL", "FONTE", "CONFIRMADO"}};
  for (const TLinhaServico& l : linhas)
    t.push_back({TextoVisivel(l.Familia), l.EhUF() ? l.Local : kTraco, Ambiente(l.Ambiente),
                 TextoVisivel(l.Autorizador), TextoVisivel(l.Versao), TextoVisivel(l.URL),
                 l.Fonte.empty() ? kTraco : TextoVisivel(l.Fonte),
                 l.Confirmado.empty() ? "nunca" : DataBR(l.Confirmado)});
  return TabelaAlinhada(t);
}

json JsonDeServicos(const std::vector<TLinhaServico>& linhas) {
  json lista = json::array();
  for (const TLinhaServico& l : linhas) lista.push_back(JsonLinha(l));
  return lista;
}

std::string TabelaDaVerificacao(const std::vector<TEnderecoVerificado>& enderecos) {
  std::vector<std::vector<std::string>> t = {{"SITUAÇÃO", "URL", "ATENDE", "DETALHE"}};
  std::size_t ok = 0;
  for (const TEnderecoVerificado& e : enderecos) {
    // Ok() is added as 0 or 1, counting the endpoints that passed.
    ok += e.Avaliacao.Ok();
    t.push_back({std::string(NomeSituacao(e.Avaliacao.Situacao)), TextoVisivel(e.URL),
                 TextoVisivel(Atende(e.Linhas)), TextoVisivel(e.Avaliacao.Detalhe)});
  }
  // Ten endpoints with seven ok end with "10 endereço(s): 7 ok, 3 com problema."; ok never exceeds
  // the count, so the subtraction cannot wrap.
  return TabelaAlinhada(t) + "\n" + std::to_string(enderecos.size()) + " endereço(s): " + std::to_string(ok) +
         " ok, " + std::to_string(enderecos.size() - ok) + " com problema.\n";
}

json JsonDaVerificacao(const std::vector<TEnderecoVerificado>& enderecos) {
  json lista = json::array();
  for (const TEnderecoVerificado& e : enderecos) {
    json linhas = json::array();
    for (const TLinhaServico& l : e.Linhas) linhas.push_back(JsonLinha(l));
    lista.push_back({{"url", e.URL},
                     {"situacao", NomeSituacao(e.Avaliacao.Situacao)},
                     {"descricao", DescricaoSituacao(e.Avaliacao.Situacao)},
                     {"http", e.Avaliacao.CodigoHTTP == 0 ? json(nullptr) : json(e.Avaliacao.CodigoHTTP)},
                     {"detalhe", e.Avaliacao.Detalhe},
                     {"diferencas", e.Avaliacao.Diferencas},
                     {"esperado", e.Esperado ? json{{"namespace", e.Esperado->Namespace},
                                                    {"operacao", e.Esperado->Operacao},
                                                    {"oficial", e.Esperado->Oficial}}
                                             : json(nullptr)},
                     {"linhas", std::move(linhas)}});
  }
  return lista;
}

}  // namespace quorel::cli
