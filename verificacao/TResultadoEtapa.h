#pragma once
// What one verification shows: a row for the internet, one for the certificate and one per family,
// each an outcome and a text, plus the facts behind it (status reply fields, timing, the failing
// layer of a call). No presentation: each front end draws an outcome its own way.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "status/TCamposRetornoStatus.h"
#include "verificacao/Familias.h"
#include "verificacao/TDiagnostico.h"
#include "xml/Codigos.h"
#include "xml/DataHora.h"

namespace quorel {

// The checks, in chain order: the internet, the certificate, then one per family (EtapaDaFamilia);
// the four designed service rows are named.
enum class TEtapaVerificacao : std::uint8_t { evInternet, evCertificado, evNFe, evCTe, evNFCe, evMDFe };
inline constexpr std::size_t kNumEtapas = 2 + kNumFamilias;

constexpr TEtapaVerificacao EtapaDaFamilia(TFamiliaStatus f) {
  return static_cast<TEtapaVerificacao>(Indice(f) + 2);
}
constexpr std::size_t Indice(TEtapaVerificacao e) {
  return static_cast<std::size_t>(e);
}
// The family a service row checks; empty for the internet and the certificate.
constexpr std::optional<TFamiliaStatus> FamiliaDaEtapa(TEtapaVerificacao e) {
  if (Indice(e) < 2) return std::nullopt;
  return static_cast<TFamiliaStatus>(Indice(e) - 2);
}
// "internet", "certificado", then the family's name.
std::string_view NomeEtapa(TEtapaVerificacao e);

// "producao", "homologacao": the environment's machine name.
std::string_view NomeAmbiente(TdoxTipoAmbiente a) noexcept;
std::optional<TdoxTipoAmbiente> AmbienteDoNome(std::string_view nome) noexcept;

// What a row ended as.
enum class TDesfecho : std::uint8_t {
  deAguardando,           // reset, default text; the check has not run (yet)
  deVerificando,          // under way; also what a check that raised is left showing
  deSucesso,              // internet online, certificate valid, service in operation
  deFalha,                // internet offline, certificate expired, service not in operation
  deContingencia,         // no call made: offline, or NFC-e with an expired certificate
  deImpossivelVerificar,  // no call made, the certificate has expired
  deNaoAtendida,          // the address table serves no such service for the UF
  deErro,                 // the check raised; the chain ended here
  deNaoSelecionada,       // the family was left out of this run
};

// Stable identifier of an outcome for machine-readable output ("sucesso", "falha", ...).
std::string_view NomeDesfecho(TDesfecho d);
// The outcome of a name as written above; empty when unknown.
std::optional<TDesfecho> DesfechoDoNome(std::string_view nome);
// A status call went out and ended: answered (in operation or not) or failed on the way.
constexpr bool HouveChamada(TDesfecho d) {
  return d == TDesfecho::deSucesso || d == TDesfecho::deFalha || d == TDesfecho::deErro;
}
// Counts as a check of a service: the UF has such a service (a "não atendida" row is no outage).
constexpr bool ServicoExiste(TDesfecho d) {
  return d != TDesfecho::deNaoAtendida;
}

// A status call's reply as a check reports it: the reply's fields (as the call object kept them),
// the address asked and the layout version of the request ("4.00", "3.00").
struct TRetornoStatus : TCamposRetornoStatus {
  std::string URL;
  std::string VersaoLayout;
};

struct TResultadoEtapa {
  TEtapaVerificacao Etapa = TEtapaVerificacao::evInternet;
  TDesfecho Desfecho = TDesfecho::deAguardando;
  std::string Texto;

  // Service checks: whether a call was made, and its reply.
  bool ChamadaFeita = false;
  TRetornoStatus Retorno;

  // Certificate check (and the date each service check read).
  TDataHora Vencimento;
  int DiasParaVencer = 0;
  bool VenceEmBreve = false;  // valid, but expires within the warning window
  // "vence em 12 dias", "vence hoje"; empty unless VenceEmBreve. Kept out of the row text, which
  // shows the expiry date only: front ends put it beside the row (tooltip, an extra line).
  std::string AvisoVencimento;

  // Service checks: why the call's request or reply could not be kept on disk (empty when kept).
  std::string AvisoLog;

  // Wall time of the check, milliseconds.
  std::int64_t DuracaoMs = 0;
  // A check that raised: the exception's message.
  std::string TextoErro;
  // A call that failed (raised, or answered other than cStat 107): the layer that failed.
  TDiagnostico Diagnostico;
  // Service checks: what the SEFAZ server proved (Avaliado false when no handshake got that far).
  // Shown beside the row (a mark, a tooltip, a note); never changes its outcome, colour or text.
  TConfiancaServidor Servidor;
  // Certificate check: the certificate does not chain to an ICP-Brasil root. The row keeps its text
  // and outcome; front ends show kAvisoNaoICPBrasil beside it.
  bool ForaDaICPBrasil = false;
};

// The note for a certificate that does not chain to ICP-Brasil.
inline constexpr const char* kAvisoNaoICPBrasil =
    "Certificado não emitido pela ICP-Brasil: SEFAZ recusará documentos assinados com ele";

// One run of the chain.
struct TRelatorioVerificacao {
  std::string UF;
  std::array<TResultadoEtapa, kNumEtapas> Linhas;
  // No certificate was chosen: nothing ran; Mensagem holds the two-line notice.
  bool SemCertificado = false;
  // The chain reached its end; Mensagem holds the closing message.
  bool Concluida = false;
  // A stop was requested and ended the run; Mensagem holds kMsgVerificacaoCancelada. Rows not decided
  // by then keep what they showed; their checks say nothing about the services.
  bool Cancelada = false;
  // The check that raised and ended the chain; Mensagem holds the exception's message.
  std::optional<TEtapaVerificacao> EtapaComErro;
  std::string Mensagem;
  // Today's date and the certificate's expiry as DD/MM/YYYY, as the last check that read them wrote them.
  std::string DataAtual;
  std::string DataCertificado;

  // The distinct reasons why logs of this run could not be kept, in row order.
  std::vector<std::string> AvisosLog() const;

  TResultadoEtapa& Linha(TEtapaVerificacao e) { return Linhas[Indice(e)]; }
  const TResultadoEtapa& Linha(TEtapaVerificacao e) const { return Linhas[Indice(e)]; }
};

}  // namespace quorel
