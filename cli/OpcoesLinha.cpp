#include "cli/OpcoesLinha.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>

#include "cli/AjudaPortugues.h"
#include "cli/ComandoServicos.h"
#include "verificacao/VersaoQuorel.h"

namespace quorel::cli {

namespace {

std::string Maiusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// The non-empty items of comma-separated lists ("SP,MG" given once or in several options).
std::vector<std::string> Itens(const std::vector<std::string>& listas) {
  std::vector<std::string> itens;
  for (const std::string& lista : listas) {
    std::size_t inicio = 0;
    while (inicio <= lista.size()) {
      const std::size_t fim = std::min(lista.find(',', inicio), lista.size());
      if (fim > inicio) itens.push_back(lista.substr(inicio, fim - inicio));
      inicio = fim + 1;
    }
  }
  return itens;
}

// The families' names (machine names, or labels for people), in chain order; only the default ones when
// SoPadrao. "NFe, CTe ou MDFe".
std::string NomesDasFamilias(bool SoPadrao, std::string_view separador, std::string_view ultimo,
                             bool Rotulos = false) {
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

}  // namespace

std::string AjudaFamilias(std::string_view Padrao) {
  std::string t = "famílias, separadas por vírgula: " + NomesDasFamilias(false, ",", ",") + " (padrão " +
                  (Padrao.empty() ? NomesDasFamilias(true, ",", ",") : std::string(Padrao)) + ")";
  for (const TFamilia& f : Familias())
    if (!f.Abrange.empty())
      t += "; " + std::string(f.Abrange) + " são respondidos pelo serviço de status do " +
           std::string(f.Rotulo);
  return t;
}

TdoxTipoAmbiente LerAmbiente(const std::string& v) {
  const std::string a = Maiusculas(v);
  if (a == "PRODUCAO" || a == "PRODUÇÃO" || a == "1" || a == "P") return TdoxTipoAmbiente::taProducao;
  if (a == "HOMOLOGACAO" || a == "HOMOLOGAÇÃO" || a == "2" || a == "H")
    return TdoxTipoAmbiente::taHomologacao;
  throw EArgumento("Ambiente desconhecido: " + v + " (use producao ou homologacao)");
}

TConjuntoFamilias LerFamilias(const std::vector<std::string>& nomes, bool Todas) {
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
  if (c.Vazio()) throw EArgumento("Nenhuma família informada em --familias");
  return c;
}

std::vector<std::string> LerUFs(const std::vector<std::string>& listas) {
  std::vector<std::string> siglas;
  for (const std::string& item : Itens(listas)) {
    const std::string sigla = Maiusculas(item);
    if (SiglaUFParaCodigo(sigla) <= 0) throw EArgumento("UF desconhecida: " + sigla);
    siglas.push_back(sigla);
  }
  return siglas;
}

TOpcoesLinha LerOpcoes(int argc, const char* const* argv) {
  TOpcoesLinha o;
  CLI::App app{
      "Verifica se é possível emitir documentos fiscais eletrônicos agora: internet, certificado e "
      "status dos serviços da SEFAZ (" +
          NomesDasFamilias(false, ", ", ", ", true) + ").",
      "quorel-status"};
  AjudaEmPortugues(app);
  // A later occurrence of an option wins, so scripts can append to a base command line.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_version_flag("--version", TextoVersao("quorel-status"),
                       "mostra a versão e as das bibliotecas OpenSSL, libcurl e libxml2");
  std::string uf, ambiente = "producao", cores;
  std::vector<std::string> familias;
  bool todasFamilias = false;
  app.add_option("--uf,-u", uf, "UF a verificar (padrão SP)")->type_name("UF");
  app.add_flag("--todas-ufs", o.TodasUFs, "panorama: as 27 UFs, cada endereço perguntado uma vez");
  app.add_option("--ambiente,-a", ambiente, "producao ou homologacao (padrão producao)")
      ->type_name("AMBIENTE");
  app.add_option("--familias,-f", familias, AjudaFamilias())->type_name("LISTA");
  app.add_flag("--todas-familias", todasFamilias, "todas as famílias: " + NomesDasFamilias(false, ",", ","));
  app.add_option("--serie,-s", o.NumeroSerie,
                 "número de série do certificado no repositório (veja certificados)")
      ->type_name("SÉRIE");
  app.add_option("--pfx", o.ArquivoPFX, "arquivo PFX/P12 do certificado")->type_name("ARQUIVO");
  const auto senhas = [&o](CLI::App& a) {
    a.add_option("--senha-arquivo", o.SenhaArquivo, "arquivo cuja primeira linha é a senha do PFX ou o PIN")
        ->type_name("ARQUIVO");
    a.add_option("--senha-env", o.SenhaVariavel, "variável de ambiente com a senha do PFX ou o PIN")
        ->type_name("VARIÁVEL");
  };
  senhas(app);
  app.add_option("--tempo-limite", o.TempoLimiteMs, "tempo limite de cada chamada, em ms")->type_name("MS");
  app.add_flag("--verificar-servidor", o.VerificarServidor,
               "recusa servidor da SEFAZ que não comprovar sua identidade (cadeia ICP-Brasil, nome, "
               "validade, chave forte)");
  app.add_option("--proxy", o.Proxy, "proxy HTTP, host:porta")->type_name("HOST:PORTA");
  app.add_option("--proxy-usuario", o.ProxyUsuario, "usuário do proxy (senha em QUOREL_PROXY_SENHA)")
      ->type_name("USUÁRIO");
  app.add_option("--servicos", o.IniServicos, "arquivo INI com os endereços dos serviços")
      ->type_name("ARQUIVO");
  app.add_option("--logs", o.PastaLogs, "pasta onde gravar os XML enviados e recebidos")->type_name("PASTA");
  app.add_option("--sonda", o.Sonda, "host[:porta] da sonda de internet (padrão QUOREL_PROBE_HOST)")
      ->type_name("HOST[:PORTA]");
  app.add_flag("--json", o.Json, "saída em JSON");
  app.add_option("--cores", cores, "sim, nao ou auto (padrão auto: só em terminal)")->type_name("QUANDO");
  app.add_option("--concorrencia", o.Concorrencia,
                 "panorama: chamadas simultâneas (padrão: uma por endereço, até 32)")
      ->type_name("N");
  app.add_option("--intervalo", o.IntervaloSeg, "panorama em laço: segundos entre rodadas")
      ->type_name("SEGUNDOS");
  app.add_option("--rodadas", o.Rodadas, "panorama em laço: número de rodadas (padrão sem fim)")
      ->type_name("N");
  app.add_flag("--sem-historico", o.SemHistorico, "não grava as verificações no histórico");
  const auto arquivoHistorico = [&o](CLI::App& a) {
    a.add_option("--historico", o.ArquivoHistorico,
                 "arquivo do histórico (padrão $XDG_DATA_HOME/quorel/historico.sqlite)")
        ->type_name("ARQUIVO");
  };
  arquivoHistorico(app);
  app.add_option("--ao-mudar", o.AoMudar,
                 "panorama em laço: comando executado quando um serviço muda de estado (fatos em variáveis "
                 "QUOREL_*)")
      ->type_name("COMANDO");
  app.add_option("--metricas", o.Metricas,
                 "panorama em laço: serve /metrics (Prometheus) neste endereço, ex. 127.0.0.1:9464")
      ->type_name("HOST:PORTA");
  app.add_option("--metricas-arquivo", o.MetricasArquivo,
                 "grava as métricas no formato Prometheus neste arquivo a cada rodada (troca atômica)")
      ->type_name("ARQUIVO");
  app.add_flag("--demo", o.Demo,
               "demonstração local: PKI de teste, simulador da SEFAZ, verificação e panorama");

  CLI::App* certificados = ComandoEmPortugues(
      app, "certificados",
      "lista os certificados do repositório (série, titular, CNPJ, emissor, validade, A1/A3); "
      "não pede senha nem PIN");
  certificados->add_flag("--json", o.Json, "saída em JSON");
  CLI::App* importar = ComandoEmPortugues(
      app, "importar", "guarda um arquivo PFX no repositório de certificados, depois de conferir a senha");
  importar->add_option("arquivo", o.ArquivoImportar, "arquivo PFX/P12 a importar")
      ->required()
      ->type_name("ARQUIVO");
  senhas(*importar);
  importar->add_flag("--json", o.Json, "saída em JSON");
  CLI::App* historico = ComandoEmPortugues(
      app, "historico",
      "relatório do histórico por UF e família: disponibilidade, latência p50/p95 e quedas");
  std::vector<std::string> ufsHistorico;
  historico
      ->add_option("--desde", o.Desde, "início: 7d, 24h, 30m, AAAA-MM-DD ou AAAA-MM-DDThh:mm (padrão 7d)")
      ->type_name("QUANDO");
  historico->add_option("--ate", o.Ate, "fim, nas mesmas formas (padrão agora)")->type_name("QUANDO");
  historico->add_option("--uf,-u", ufsHistorico, "UFs, separadas por vírgula (padrão todas)")
      ->type_name("LISTA");
  historico->add_option("--familias,-f", familias, AjudaFamilias("todas"))->type_name("LISTA");
  historico->add_option("--ambiente,-a", ambiente, "producao ou homologacao (padrão producao)")
      ->type_name("AMBIENTE");
  historico->add_flag("--json", o.Json, "saída em JSON");
  historico->add_flag("--csv", o.Csv, "exporta as linhas do período em CSV");
  historico
      ->add_option("--grafico", o.Grafico,
                   "grava o gráfico de latência e falhas de uma UF (--uf) em arquivo .svg ou .png")
      ->type_name("ARQUIVO");
  arquivoHistorico(*historico);
  CLI::App* servicos = DeclararComandoServicos(app, o);
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    o.Ajuda = true;
    return o;
  } catch (const CLI::CallForVersion& v) {
    std::cout << v.what();
    o.Ajuda = true;
    return o;
  } catch (const CLI::ParseError& e) {
    throw EArgumento("Argumento inválido: " + MensagemEmPortugues(e, app));
  }
  if (certificados->parsed()) o.Comando = TComandoLinha::clCertificados;
  if (importar->parsed()) o.Comando = TComandoLinha::clImportar;
  if (servicos->parsed()) ConcluirOpcoesServicos(o);
  if (historico->parsed()) {
    o.Comando = TComandoLinha::clHistorico;
    o.UFsHistorico = LerUFs(ufsHistorico);
    if (o.Json && o.Csv) throw EArgumento("Use --json ou --csv, não os dois");
    if (!o.Grafico.empty() && o.UFsHistorico.size() != 1) throw EArgumento("--grafico exige uma UF (--uf)");
  }

  if (!uf.empty()) {
    o.UF = Maiusculas(uf);
    if (SiglaUFParaCodigo(o.UF) <= 0) throw EArgumento("UF desconhecida: " + uf);
    if (o.TodasUFs) throw EArgumento("Use --uf ou --todas-ufs, não os dois");
  }
  o.Ambiente = LerAmbiente(ambiente);
  // The history reports on every family it holds unless told which.
  o.Familias = LerFamilias(familias, todasFamilias || (historico->parsed() && familias.empty()));
  if (!o.NumeroSerie.empty() && !o.ArquivoPFX.empty()) throw EArgumento("Use --serie ou --pfx, não os dois");
  if (!o.SenhaArquivo.empty() && !o.SenhaVariavel.empty())
    throw EArgumento("Use --senha-arquivo ou --senha-env, não os dois");
  if (o.TempoLimiteMs < 0) throw EArgumento("Tempo limite inválido");
  if (!o.Proxy.empty() && o.Proxy.find(':') == std::string::npos)
    throw EArgumento("Proxy sem porta: " + o.Proxy + " (use host:porta)");
  if (o.Concorrencia == 0 || o.Concorrencia > 64) throw EArgumento("Concorrência fora de 1 a 64");
  if ((o.IntervaloSeg || o.Rodadas) && !o.TodasUFs)
    throw EArgumento("--intervalo e --rodadas exigem --todas-ufs");
  if ((!o.AoMudar.empty() || !o.Metricas.empty()) && !o.IntervaloSeg)
    throw EArgumento("--ao-mudar e --metricas exigem --todas-ufs e --intervalo");
  if (!o.Metricas.empty() && o.Metricas.rfind(':') == std::string::npos)
    throw EArgumento("Endereço de --metricas sem porta: " + o.Metricas + " (use host:porta)");
  if (o.SemHistorico && !o.ArquivoHistorico.empty() && o.Comando != TComandoLinha::clHistorico)
    throw EArgumento("Use --sem-historico ou --historico, não os dois");
  if (cores == "sim") {
    o.Cores = true;
  } else if (cores == "nao" || cores == "não") {
    o.Cores = false;
  } else if (!cores.empty() && cores != "auto") {
    throw EArgumento("Valor inválido para --cores: " + cores + " (use sim, nao ou auto)");
  }
  return o;
}

}  // namespace quorel::cli
