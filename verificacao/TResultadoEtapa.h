#pragma once
// What one verification shows: six rows (internet, certificate, NF-e, CT-e, NFC-e, MDF-e), each an
// outcome drawn as an icon of the image list, a text colour and a text, plus the facts behind it
// that a front end may print (status reply fields, timing, the failing layer of a call).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "status/TCamposRetornoStatus.h"
#include "verificacao/TDiagnostico.h"
#include "xml/DataHora.h"

namespace quorel {

// The window toolkit's colour values, 0x00BBGGRR.
inline constexpr std::uint32_t clBlue = 0xFF0000;
inline constexpr std::uint32_t clGreen = 0x008000;
inline constexpr std::uint32_t clRed = 0x0000FF;
// The system colour the row labels are designed with (a toolkit system-colour value).
inline constexpr std::uint32_t clWindowText = 0xFF000008;

// Indices into the window's image list.
inline constexpr int kIconeFalha = 0;         // red ball
inline constexpr int kIconeSucesso = 1;       // green ball
inline constexpr int kIconeAguardando = 2;    // yellow ball: waiting or under way
inline constexpr int kIconeContingencia = 3;  // orange disc with a question mark

// The checks, in chain order.
enum class TEtapaVerificacao { evInternet, evCertificado, evNFe, evCTe, evNFCe, evMDFe };
inline constexpr std::size_t kNumEtapas = 6;

// The four status families, in chain order.
enum class TFamiliaStatus { fsNFe, fsCTe, fsNFCe, fsMDFe };
inline constexpr std::size_t kNumFamilias = 4;
inline constexpr std::array<TFamiliaStatus, kNumFamilias> kFamiliasEmOrdem = {
    TFamiliaStatus::fsNFe, TFamiliaStatus::fsCTe, TFamiliaStatus::fsNFCe, TFamiliaStatus::fsMDFe};

constexpr TEtapaVerificacao EtapaDaFamilia(TFamiliaStatus f) {
  return static_cast<TEtapaVerificacao>(static_cast<int>(f) + 2);
}
constexpr std::size_t Indice(TEtapaVerificacao e) {
  return static_cast<std::size_t>(e);
}
constexpr std::size_t Indice(TFamiliaStatus f) {
  return static_cast<std::size_t>(f);
}

// "NFe", "CTe", "NFCe", "MDFe".
std::string_view NomeFamilia(TFamiliaStatus f);
// The family of a name as written above (letter case ignored); empty when unknown.
std::optional<TFamiliaStatus> FamiliaDoNome(std::string_view nome);

// A set of families; all four by default.
class TConjuntoFamilias {
 public:
  constexpr TConjuntoFamilias() = default;
  static constexpr TConjuntoFamilias Nenhuma() {
    TConjuntoFamilias c;
    c.FBits = 0;
    return c;
  }
  constexpr bool Contem(TFamiliaStatus f) const { return (FBits >> Indice(f)) & 1u; }
  constexpr TConjuntoFamilias& Incluir(TFamiliaStatus f) {
    FBits |= 1u << Indice(f);
    return *this;
  }
  constexpr TConjuntoFamilias& Excluir(TFamiliaStatus f) {
    FBits &= ~(1u << Indice(f));
    return *this;
  }
  constexpr bool Vazio() const { return FBits == 0; }
  friend constexpr bool operator==(TConjuntoFamilias, TConjuntoFamilias) = default;

 private:
  unsigned FBits = 0xFu;
};

// What a row ended as.
enum class TDesfecho {
  deAguardando,           // reset: yellow, default text; the check has not run (yet)
  deVerificando,          // under way; also what a check that raised is left showing
  deSucesso,              // green: internet online, certificate valid, service in operation
  deFalha,                // red: internet offline, certificate expired, service not in operation
  deContingencia,         // orange, blue text: no call made (offline, or NFC-e with an expired certificate)
  deImpossivelVerificar,  // red: no call made, the certificate has expired
  deNaoAtendida,          // red icon, blue text: the address table serves no NFC-e for the UF
  deErro,                 // the check raised; the chain ended here
  deNaoSelecionada,       // the family was left out of this run
};

// Stable identifier of an outcome for machine-readable output ("sucesso", "falha", ...).
std::string_view NomeDesfecho(TDesfecho d);

// A status call's reply as a check reports it: the reply's fields (as the call object kept them),
// the address asked and the layout version of the request ("4.00", "3.00").
struct TRetornoStatus : TCamposRetornoStatus {
  std::string URL;
  std::string VersaoLayout;
};

struct TResultadoEtapa {
  TEtapaVerificacao Etapa = TEtapaVerificacao::evInternet;
  TDesfecho Desfecho = TDesfecho::deAguardando;
  int Icone = kIconeAguardando;
  std::uint32_t Cor = clWindowText;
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
  // The check that raised and ended the chain; Mensagem holds the exception's message.
  std::optional<TEtapaVerificacao> EtapaComErro;
  std::string Mensagem;
  // Today's date and the certificate's expiry as DD/MM/YYYY, as the last check that read them wrote them.
  std::string DataAtual;
  std::string DataCertificado;

  TResultadoEtapa& Linha(TEtapaVerificacao e) { return Linhas[Indice(e)]; }
  const TResultadoEtapa& Linha(TEtapaVerificacao e) const { return Linhas[Indice(e)]; }
};

}  // namespace quorel
