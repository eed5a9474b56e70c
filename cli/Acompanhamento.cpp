/*
 * Records each run of quorel-status beside its output. `Registrar` appends the rows to the
 * history, feeds the metrics, rewrites the metrics file when one is set and, only when --ao-mudar
 * was given, compares the rows with earlier ones to queue a command per change. The queue calls
 * `Terminou` when a command ends, and that copies its output to stderr. Every problem goes through
 * `Avisar`, where one mutex is shared with `Terminou`'s output and one flag per kind lets each
 * kind of problem be reported once.
 */
#include "cli/Acompanhamento.h"

#include <iostream>
#include <ostream>

#include "cli/ComandoAoMudar.h"
#include "cli/HistoricoDaLinha.h"
#include "cli/SaidaVerificacao.h"
#include "xml/ArquivoAtomico.h"
#include "xml/ArquivoLimitado.h"
#include "xml/TextoVisivel.h"

namespace quorel::cli {

TAcompanhamento::TAcompanhamento(const TOpcoesLinha& o, std::ostream& avisos,
                                 TFilaAoMudar::TOpcoes OpcoesAoMudar)
    : FAvisos(avisos),
      FGravador(GravadorDaLinha(o, avisos)),
      FArquivoMetricas(o.MetricasArquivo),
      FMaxFila(OpcoesAoMudar.MaxFila) {
  if (!o.AoMudar.empty()) {
    // Alerts, queue and signal stop exist only with --ao-mudar, and `Registrar` returns before
    // comparing when `FAlertas` is empty.
    FAlertas.emplace();
    FFila = std::make_unique<TFilaAoMudar>(
        o.AoMudar, [this](const std::string& r, const TResultadoAoMudar& t) { Terminou(r, t); },
        OpcoesAoMudar);
    FParada.emplace([f = FFila.get()] { f->Parar(); });
  }
  if (!o.Metricas.empty()) {
    try {
      FServidor =
          std::make_unique<historico::TServidorMetricas>(o.Metricas, [this] { return FMetricas.Texto(); });
    } catch (const historico::EHistorico& e) {
      // Rethrown as an argument error, so a bad --metricas address is handled like any invalid
      // command line.
      throw EArgumento(e.what());
    }
    FAvisos << "quorel-status: métricas em " << FServidor->Url() << "\n" << std::flush;
  }
}

TAcompanhamento::~TAcompanhamento() {
  if (FFila) FFila->Concluir();  // a signal meanwhile still stops the commands
}

void TAcompanhamento::Avisar(bool& avisado, const std::string& m) {
  // The flag is tested under the lock, so two threads reporting the same kind cannot both print.
  const std::lock_guard l(FTravaAvisos);
  if (avisado) return;
  avisado = true;
  FAvisos << "quorel-status: aviso: " << TextoVisivel(m) << "\n" << std::flush;
}

void TAcompanhamento::AvisarLogs(const std::vector<std::string>& Avisos) {
  // Only the first message of the first run with problems is ever shown.
  if (!Avisos.empty()) Avisar(FAvisouLogs, kAvisoLogNaoGravado + Avisos.front());
}

void TAcompanhamento::Registrar(const std::vector<historico::TRegistroHistorico>& Registros,
                                const std::string& Serie, std::optional<int> DiasParaVencer) {
  FGravador.Registrar(Registros);
  FMetricas.Registrar(Registros);
  if (DiasParaVencer) FMetricas.RegistrarCertificado(Serie, *DiasParaVencer);
  if (!FArquivoMetricas.empty()) {
    try {
      // A failure is reported once, but later runs still try to write the file.
      GravarArquivoAtomico(FArquivoMetricas, FMetricas.Texto(), 0644);
    } catch (const std::exception& e) {
      Avisar(FAvisouArquivo, "Métricas: não foi possível gravar " + FArquivoMetricas + ": " + e.what());
    }
  }
  if (!FAlertas) return;
  for (const historico::TMudanca& m : FAlertas->Comparar(Registros)) {
    const std::string rotulo = m.UF + " " + std::string(NomeFamilia(m.Familia));
    // A refused change is dropped. The warning names the queue limit and only the first refusal is
    // reported.
    if (!FFila->Enfileirar(AmbienteDaMudanca(m), rotulo))
      Avisar(FAvisouFila, "--ao-mudar: fila cheia (" + std::to_string(FMaxFila) +
                              " comandos esperando); mudança sem comando (" + rotulo + ")");
  }
}

void TAcompanhamento::Terminou(const std::string& Rotulo, const TResultadoAoMudar& r) {
  if (!r.Saida.empty()) {
    const std::lock_guard l(FTravaAvisos);
    // Held under the same lock, so a command's output does not interleave with warnings. A newline
    // is added when the output lacks one.
    std::cerr << r.Saida << (r.Saida.back() == '\n' ? "" : "\n") << std::flush;
  }
  if (r.SaidaCortada)
    Avisar(FAvisouSaida,
           "--ao-mudar: saída cortada em " + TextoDoLimite(kLimiteSaidaAoMudar) + " (" + Rotulo + ")");
  // An error message takes precedence over the exit code. Both use `FAvisouComando`, so only the
  // first failing command of any kind is reported.
  if (!r.Erro.empty())
    Avisar(FAvisouComando, "--ao-mudar: " + r.Erro + " (" + Rotulo + ")");
  else if (r.Codigo != 0)
    Avisar(FAvisouComando,
           "--ao-mudar terminou com código " + std::to_string(r.Codigo) + " (" + Rotulo + ")");
}

}  // namespace quorel::cli
