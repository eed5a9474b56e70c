/*
 * Runs the program's own command. It declares the program-wide options and turns their texts into
 * TOpcoesLinha, checking how they combine. It then runs the one-UF check or the all-UF panorama
 * inside ExecutarGravandoLogs. For one UF, ExecutarUmaUF prepares the components, runs
 * TVerificacao once with a stop token and records the history. It then maps the report to an exit
 * code before printing a table or JSON. CodigoSaida and UsarCores decide the exit code and the
 * colours from the report and the environment.
 */
#include "cli/ComandoStatus.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string_view>

#include "cli/Acompanhamento.h"
#include "cli/Panorama.h"
#include "cli/ParadaDaExecucao.h"
#include "cli/ParadaPorSinal.h"
#include "cli/Preparacao.h"
#include "cli/SaidaVerificacao.h"
#include "cli/Vigia.h"
#include "dfe/SincronizacaoAdiada.h"
#include "historico/RegistrosDeVerificacao.h"
#include "verificacao/TVerificacao.h"
#include "xml/Texto.h"

namespace quorel::cli {

namespace {

// A failure on this machine or at the proxy is treated as a setup error rather than a service
// fault.
bool FalhaLocal(const TDiagnostico& d) {
  return d.Camada == TCamadaFalha::cfLocal || d.Camada == TCamadaFalha::cfProxy;
}

// The serial number of the certificate the run loaded; empty when it could not be read.
std::string SerieCarregada(TComponentesVerificacao& c) {
  // When no certificate was loaded this may raise; the history then gets an empty serial number.
  try {
    return c.Principal().SSL().CertNumeroSerie();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

// Some options land as raw texts in TOpcoesPrograma (UF, environment, families, colours) and
// others go straight into TOpcoesLinha. ConcluirOpcoesPrograma must run after parsing to fill the
// typed fields.
void DeclararOpcoesPrograma(CLI::App& app, TOpcoesPrograma& p) {
  TOpcoesLinha& o = p.Opcoes;
  app.add_option("--uf,-u", p.UF, "UF a verificar (padrão SP)")->type_name("UF");
  app.add_flag("--todas-ufs", o.TodasUFs, "panorama: as 27 UFs, cada endereço perguntado uma vez");
  app.add_option("--ambiente,-a", p.Ambiente, "producao ou homologacao (padrão producao)")
      ->type_name("AMBIENTE");
  app.add_option("--familias,-f", p.Familias, AjudaFamilias())->type_name("LISTA");
  app.add_flag("--todas-familias", p.TodasFamilias,
               "todas as famílias: " + NomesDasFamilias(false, ",", ","));
  DeclararCertificado(app, o);
  DeclararRede(app, o);
  DeclararArquivoServicos(app, o.IniServicos);
  DeclararLogs(app, o.PastaLogs);
  app.add_option("--sonda", o.Sonda, "host[:porta] da sonda de internet (padrão QUOREL_PROBE_HOST)")
      ->type_name("HOST[:PORTA]");
  DeclararJson(app, o.Json);
  app.add_option("--cores", p.Cores, "sim, nao ou auto (padrão auto: só em terminal)")->type_name("QUANDO");
  app.add_option("--concorrencia", o.Concorrencia,
                 "panorama: chamadas simultâneas (padrão: uma por endereço, até 32)")
      ->type_name("N");
  app.add_option("--intervalo", o.IntervaloSeg, "panorama em laço: segundos entre rodadas")
      ->type_name("SEGUNDOS");
  app.add_option("--rodadas", o.Rodadas, "panorama em laço: número de rodadas (padrão sem fim)")
      ->type_name("N");
  app.add_flag("--sem-historico", o.SemHistorico, "não grava as verificações no histórico");
  DeclararArquivoHistorico(app, o.ArquivoHistorico);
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
}

void ConcluirOpcoesPrograma(TOpcoesPrograma& p) {
  TOpcoesLinha& o = p.Opcoes;
  if (!p.UF.empty()) {
    // The UF is upper-cased before the lookup, so "sp" is taken as "SP"; the error shows it as
    // typed.
    o.UF = Maiusculas(p.UF);
    if (SiglaUFParaCodigo(o.UF) <= 0) throw EArgumento("UF desconhecida: " + p.UF);
    if (o.TodasUFs) throw EArgumento("Use --uf ou --todas-ufs, não os dois");
  }
  o.Ambiente = LerAmbiente(p.Ambiente);
  o.Familias = LerFamilias(p.Familias, p.TodasFamilias);
  ConferirCertificado(o);
  ConferirRede(o);
  // A concurrency outside 1 to 64, zero included, is refused.
  if (o.Concorrencia == 0 || o.Concorrencia > 64) throw EArgumento("Concorrência fora de 1 a 64");
  // A loop belongs to the panorama, so a loop option without --todas-ufs is refused.
  if ((o.IntervaloSeg || o.Rodadas) && !o.TodasUFs)
    throw EArgumento("--intervalo e --rodadas exigem --todas-ufs");
  // A watch never asks a service twice within the rate rule's interval.
  constexpr auto kMinimo = static_cast<unsigned>(TLimiteChamadas::kIntervaloMinimo.count());
  // Zero means no interval was given, so only a given value below the minimum is refused.
  if (o.IntervaloSeg && o.IntervaloSeg < kMinimo)
    throw EArgumento("--intervalo de " + std::to_string(o.IntervaloSeg) + " s é menor que o mínimo de " +
                     std::to_string(kMinimo) + " s entre duas consultas de status ao mesmo serviço");
  // Both need a running loop: an interval or a number of rounds.
  if ((!o.AoMudar.empty() || !o.Metricas.empty()) && !o.IntervaloSeg && !o.Rodadas)
    throw EArgumento("--ao-mudar e --metricas exigem --todas-ufs e --intervalo (ou --rodadas)");
  // Only a colon is looked for; the port's value is not checked here.
  if (!o.Metricas.empty() && o.Metricas.rfind(':') == std::string::npos)
    throw EArgumento("Endereço de --metricas sem porta: " + o.Metricas + " (use host:porta)");
  if (o.SemHistorico && !o.ArquivoHistorico.empty())
    throw EArgumento("Use --sem-historico ou --historico, não os dois");
  // "sim" and "nao" or "não" set the colours. An empty value or "auto" leaves o.Cores unset so
  // UsarCores decides, and anything else raises.
  if (p.Cores == "sim") {
    o.Cores = true;
  } else if (p.Cores == "nao" || p.Cores == "não") {
    o.Cores = false;
  } else if (!p.Cores.empty() && p.Cores != "auto") {
    throw EArgumento("Valor inválido para --cores: " + p.Cores + " (use sim, nao ou auto)");
  }
}

int ExecutarGravandoLogs(std::ostream& saida, const std::function<int()>& rodar) {
  // Request and reply files reach the disk off the calls' path; success waits for them.
  TSincronizacaoAdiada logs;
  // The deferred log writes live across the run. Output is flushed and the pending writes are
  // finished before EsperarFimPorSinal, so both are complete by then.
  const int codigo = rodar();
  saida.flush();
  logs.Concluir();
  EsperarFimPorSinal();
  return codigo;
}

std::unique_ptr<TComando> TComandoStatus::Criar(CLI::App& app,
                                                const std::shared_ptr<TOpcoesPrograma>& programa) {
  // Declares the options on the app it is given and shares programa with the command, which
  // Concluir then fills.
  DeclararOpcoesPrograma(app, *programa);
  return std::make_unique<TComandoStatus>(programa);
}

void TComandoStatus::Concluir() {
  ConcluirOpcoesPrograma(*FPrograma);
}

int TComandoStatus::Executar(std::ostream& saida) {
  const TOpcoesLinha& o = FPrograma->Opcoes;
  return ExecutarGravandoLogs(
      saida, [&] { return o.TodasUFs ? ExecutarPanorama(o, saida) : ExecutarUmaUF(o, saida); });
}

// Colours only on a terminal, when NO_COLOR is unset or empty, and when TERM is not "dumb"; an
// unset TERM does not block them.
bool CoresAutomaticas(bool terminal, const char* noColor, const char* term) noexcept {
  return terminal && !(noColor && *noColor) && !(term && std::string_view(term) == "dumb");
}

bool UsarCores(const TOpcoesLinha& o) {
  // A --cores value always wins; without it, the choice depends on stdout being a terminal and on
  // the environment.
  return o.Cores
             ? *o.Cores
             : CoresAutomaticas(::isatty(STDOUT_FILENO) == 1, std::getenv("NO_COLOR"), std::getenv("TERM"));
}

int CodigoSaida(const TRelatorioVerificacao& r, bool ComProxy) {
  // Setup failures raise EArgumento: no certificate, a failing certificate step, or a local or
  // proxy failure. Any other failing step gives kSaidaServicos. Otherwise every line must have
  // succeeded or been left unselected.
  if (r.SemCertificado) throw EArgumento(r.Mensagem);
  if (r.EtapaComErro) {
    const TResultadoEtapa& l = r.Linha(*r.EtapaComErro);
    if (*r.EtapaComErro == TEtapaVerificacao::evCertificado || FalhaLocal(l.Diagnostico))
      throw EArgumento(r.Mensagem);
    // Through a proxy, the connection that failed is the one to the proxy.
    const bool conexao = l.Diagnostico.Camada == TCamadaFalha::cfConexaoTCP ||
                         l.Diagnostico.Camada == TCamadaFalha::cfResolucaoNome;
    // Without a proxy the same connection or name failure counts as the service's fault.
    if (ComProxy && conexao) throw EArgumento("Proxy recusou a conexão: " + r.Mensagem);
    return kSaidaServicos;
  }
  for (const TResultadoEtapa& l : r.Linhas) {
    if (l.Desfecho != TDesfecho::deSucesso && l.Desfecho != TDesfecho::deNaoSelecionada)
      return kSaidaServicos;
  }
  return kSaidaOk;
}

int ExecutarUmaUF(const TOpcoesLinha& o, std::ostream& saida) {
  const TPreparo preparo = Preparar(o);
  TAcompanhamento acompanhamento(o, std::cerr);
  TComponentesVerificacao componentes(o.Familias);
  Aplicar(componentes, o, preparo);
  TVerificacao verificacao(componentes, TSondaInternet(o.Sonda));
  TOpcoesVerificacao opcoes;
  opcoes.UF = o.UF;
  opcoes.Ambiente = o.Ambiente;
  opcoes.Familias = o.Familias;
  opcoes.Concorrente = true;
  TParadaDaExecucao parada;
  opcoes.Parada = parada.Token();
  const TParadaDaExecucao::TRodada emRodada(parada);
  // The moment is read before the run and is the time written into the JSON.
  const TDataHora momento = TDataHora::Agora();
  const TRelatorioVerificacao& r = verificacao.Executar(preparo.Certificado, opcoes);
  // Read after the run, since the run is what loads the certificate.
  const std::string serie = SerieCarregada(componentes);
  const TResultadoEtapa& cert = r.Linha(TEtapaVerificacao::evCertificado);
  acompanhamento.AvisarLogs(r.AvisosLog());
  // History is recorded before the cancellation check, so a run ended by a signal still keeps what
  // it decided.
  acompanhamento.Registrar(historico::RegistrosDaVerificacao(r, o.Ambiente, serie, historico::AgoraUtcMs(),
                                                             historico::TOrigemVerificacao::ovLinha),
                           serie,
                           cert.Vencimento.Vazia() ? std::nullopt : std::optional<int>(cert.DiasParaVencer));
  // A signal ended the run (what it decided is kept); the process ends by it once this returns, and
  // nothing half-done is printed.
  if (r.Cancelada) return kSaidaServicos;
  const int codigo = CodigoSaida(r, !o.Proxy.empty());  // raises before anything is printed
  if (o.Json) {
    saida << TextoJson(JsonVerificacao(r, o.Ambiente, momento), 2) << "\n";
  } else {
    saida << TabelaVerificacao(r, TPaleta{UsarCores(o)});
  }
  return codigo;
}

}  // namespace quorel::cli
