#pragma once
// The verification chain: internet → certificate → each family asked, in the family table's order
// (verificacao/Familias.h) → closing message.
// Widget-free: a front end passes the certificate and the UF, watches each visible change of a row
// through OnLinha and the end through OnFim, and shows the report. A check that raises ends the
// chain there: its row keeps the under-way icon and the text it last showed, later rows keep their
// reset state, and the report carries the exception's message instead of the closing message.
//
// Executar blocks until the chain ends; the callbacks run on the thread that called it. With
// Concorrente set, the status calls run at the same time on worker threads, and the rows are
// still reported one after the other in chain order: every check is decided before any call starts
// (dates, NFC-e service, internet flag, expiry), the calls then run together, and every row shows
// its own outcome, a call that raised included (its row ends as deErro); the first of them in chain
// order ends the run, once every row is shown. A check that raised before the calls (while deciding)
// ends the chain there, as in the sequential run.

#include <functional>
#include <stop_token>
#include <string>

#include "verificacao/TComponentesVerificacao.h"
#include "verificacao/TResultadoEtapa.h"
#include "verificacao/TSondaInternet.h"
#include "xml/Codigos.h"

namespace quorel {

struct TOpcoesVerificacao {
  std::string UF = "MA";
  TdoxTipoAmbiente Ambiente = TdoxTipoAmbiente::taProducao;
  TConjuntoFamilias Familias{};  // families left out keep their reset row, marked deNaoSelecionada
  bool Concorrente = false;
  // A stop requested here ends the run at once: the probe and the calls under way are cut short,
  // the rows not decided stay as they are, and the report says Cancelada.
  std::stop_token Parada{};
};

// The visible texts of the chain.
inline constexpr const char* kMsgSemCertificado =
    "Nenhum Certificado Digital Informado.\r\nInforme o certificado digital para validar.";
inline constexpr const char* kMsgProcessoRealizado = "Processo Realizado. Verifique Resultados Obtidos!";
inline constexpr const char* kInternetOnline = "Internet: Online";
inline constexpr const char* kInternetOffline = "Internet: Offline";
inline constexpr const char* kMsgVerificacaoCancelada = "Verificação cancelada.";

class TVerificacao {
 public:
  using TOnLinha = std::function<void(const TResultadoEtapa& Linha)>;
  using TOnFim = std::function<void(const TRelatorioVerificacao& Relatorio)>;

  explicit TVerificacao(TComponentesVerificacao& Componentes, TSondaInternet Sonda = TSondaInternet());
  TVerificacao(const TVerificacao&) = delete;
  TVerificacao& operator=(const TVerificacao&) = delete;

  // Every visible change of a row (icon, colour or text).
  const TOnLinha& OnLinha() const { return FOnLinha; }
  void SetOnLinha(TOnLinha v) { FOnLinha = std::move(v); }
  // The end of a run: no certificate, closing message, a check that raised, or a stop.
  const TOnFim& OnFim() const { return FOnFim; }
  void SetOnFim(TOnFim v) { FOnFim = std::move(v); }

  TSondaInternet& Sonda() { return FSonda; }
  TComponentesVerificacao& Componentes() { return FComponentes; }

  // Runs the chain and returns its report. Never raises for what a check raises (see above).
  const TRelatorioVerificacao& Executar(const TCertificadoEscolhido& Certificado,
                                        const TOpcoesVerificacao& Opcoes);

  // The rows as the last run left them.
  const TRelatorioVerificacao& Relatorio() const { return FRelatorio; }

 private:
  struct TPlano;

  void Reiniciar(const TOpcoesVerificacao& o);
  void Configurar(const TCertificadoEscolhido& c, const TOpcoesVerificacao& o);
  bool VerificarInternet(const std::stop_token& parada);
  bool VerificarCertificado();
  TPlano Planejar(TFamiliaStatus f, const TOpcoesVerificacao& o);
  void MostrarInicio(const TPlano& p);
  bool Concluir(TPlano& p);
  void ExecutarServicos(const TOpcoesVerificacao& o);
  void ExecutarServicosConcorrentes(const TOpcoesVerificacao& o);
  void EncerrarComErro(TEtapaVerificacao e, const std::string& Mensagem);
  // A check raised: its row says so (deErro, the message, the layer).
  void MarcarErro(TResultadoEtapa& l, const std::string& Mensagem);
  // The run ends with the error of that check's row.
  void Encerrar(TEtapaVerificacao e);
  // Ends the run for a stop request; true when one was made.
  bool Cancelar(const std::stop_token& parada);
  void Mostrar(TResultadoEtapa& l, TDesfecho d, std::string texto);
  void Avisar(const TResultadoEtapa& l) const;

  TComponentesVerificacao& FComponentes;
  TSondaInternet FSonda;
  TRelatorioVerificacao FRelatorio;
  TOnLinha FOnLinha;
  TOnFim FOnFim;
};

}  // namespace quorel
