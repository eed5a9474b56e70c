/*
 * Holds the text and JSON rendering shared by the verification outputs. Outcomes and panorama
 * cells map to a mark and a colour (TAspecto), and TPaleta turns those into ANSI-coloured or plain
 * text according to its Cores flag. TabelaVerificacao prints one UF's checks. The Json* functions
 * build the objects for steps, replies, diagnoses and server trust, and TextoJson serializes them
 * after repairing non-UTF-8 strings. Dates go out through DataHoraISO with the machine's UTC
 * offset.
 */
#include "cli/SaidaVerificacao.h"

#include <array>
#include <sstream>

#include "verificacao/ResumoConfianca.h"
#include "xml/Bytes.h"
#include "xml/Fuso.h"
#include "xml/Texto.h"
#include "xml/TextoVisivel.h"

namespace quorel::cli {

namespace {

// Appended after each coloured piece so the colour does not carry into the following text.
constexpr const char* kReset = "\033[0m";

// tNenhuma yields an empty sequence, which TPaleta::Texto takes to mean no colour.
const char* Ansi(TTinta t) {
  switch (t) {
    case TTinta::tVerde:
      return "\033[32m";
    case TTinta::tVermelho:
      return "\033[31m";
    case TTinta::tAzul:
      return "\033[34m";
    case TTinta::tNenhuma:
      break;
  }
  return "";
}

const char* Ansi(TMarca m) {
  switch (m) {
    case TMarca::mSucesso:
      return "\033[32m";
    case TMarca::mFalha:
      return "\033[31m";
    case TMarca::mAguardando:
      return "\033[33m";
    case TMarca::mContingencia:
      // A 256-colour code, unlike the basic eight-colour codes above it.
      return "\033[38;5;208m";
    case TMarca::mNenhuma:
      break;
  }
  return "";
}

}  // namespace

// Impossible-to-verify is drawn like a failure, and unserved gets the failure mark in blue. Error
// keeps the look of a step under way, and waiting or unselected steps get the waiting mark with no
// colour.
TAspecto AspectoDoDesfecho(TDesfecho d) noexcept {
  switch (d) {
    case TDesfecho::deSucesso:
      return {TMarca::mSucesso, TTinta::tVerde};
    case TDesfecho::deFalha:
    case TDesfecho::deImpossivelVerificar:
      return {TMarca::mFalha, TTinta::tVermelho};
    case TDesfecho::deNaoAtendida:
      return {TMarca::mFalha, TTinta::tAzul};
    case TDesfecho::deContingencia:
      return {TMarca::mContingencia, TTinta::tAzul};
    case TDesfecho::deVerificando:
    case TDesfecho::deErro:  // left as it was under way
      return {TMarca::mAguardando, TTinta::tAzul};
    case TDesfecho::deAguardando:
    case TDesfecho::deNaoSelecionada:
      break;
  }
  return {TMarca::mAguardando, TTinta::tNenhuma};
}

// An unselected cell gets neither mark nor colour, so the matrix shows a blank there.
TAspecto AspectoDaCelula(TEstadoCelula e) noexcept {
  switch (e) {
    case TEstadoCelula::ecEmOperacao:
      return {TMarca::mSucesso, TTinta::tVerde};
    case TEstadoCelula::ecFalha:
    case TEstadoCelula::ecErro:
    case TEstadoCelula::ecImpossivel:
      return {TMarca::mFalha, TTinta::tVermelho};
    case TEstadoCelula::ecNaoAtendida:
      return {TMarca::mFalha, TTinta::tAzul};
    case TEstadoCelula::ecContingencia:
      return {TMarca::mContingencia, TTinta::tAzul};
    case TEstadoCelula::ecAdiada:
      return {TMarca::mAguardando, TTinta::tAzul};
    case TEstadoCelula::ecNaoSelecionada:
      break;
  }
  return {TMarca::mNenhuma, TTinta::tNenhuma};
}

// Each mark is multi-byte UTF-8 but one column wide, which Panorama's width count relies on;
// mNenhuma gives "".
const char* TextoMarca(TMarca m) noexcept {
  switch (m) {
    case TMarca::mFalha:
      return "✘";
    case TMarca::mSucesso:
      return "✔";
    case TMarca::mContingencia:
      return "?";
    case TMarca::mAguardando:
      return "…";
    case TMarca::mNenhuma:
      break;
  }
  return "";
}

std::string TPaleta::Marca(TMarca m) const {
  // mNenhuma is never wrapped in escapes, so an absent mark stays an empty string even with
  // colours on.
  if (!Cores || m == TMarca::mNenhuma) return TextoMarca(m);
  return std::string(Ansi(m)) + TextoMarca(m) + kReset;
}

std::string TPaleta::Texto(TTinta t, const std::string& texto) const {
  const char* c = Ansi(t);
  // Returned unchanged when colours are off or the tint has no escape sequence.
  if (!Cores || !*c) return texto;
  return c + texto + kReset;
}

std::string TPaleta::Negrito(const std::string& texto) const {
  return Cores ? "\033[1m" + texto + kReset : texto;
}

std::string DataHoraISO(TDataHora t) {
  // An empty date becomes "", so the JSON shows an empty string rather than a made-up date.
  if (t.Vazia()) return {};
  // The machine's UTC offset at that local time (summer time included).
  const int minutos = RelogioAtual().MinutosUTC(t);
  // The sign is written separately and hours and minutes come from the absolute value: -90 minutes
  // gives "-01:30", whereas dividing -90 directly would give -1 and -30.
  const int absoluto = minutos < 0 ? -minutos : minutos;
  return DataHoraBR(t, "YYYY-MM-DD\"T\"hh:nn:ss") + (minutos < 0 ? "-" : "+") +
         NumeroComZeros(absoluto / 60, 2) + ":" + NumeroComZeros(absoluto % 60, 2);
}

std::string TabelaVerificacao(const TRelatorioVerificacao& r, const TPaleta& p) {
  std::ostringstream s;
  s << p.Negrito("UF: " + r.UF) << "\n";
  for (const TResultadoEtapa& l : r.Linhas) {
    // Unselected steps are left out of the table.
    if (l.Desfecho == TDesfecho::deNaoSelecionada) continue;
    const TAspecto a = AspectoDoDesfecho(l.Desfecho);
    s << "  " << p.Marca(a.Marca) << " " << p.Texto(a.Tinta, TextoVisivel(l.Texto));
    // The duration is shown only when a call was actually made.
    if (l.ChamadaFeita) s << "  (" << l.DuracaoMs << " ms)";
    if (NaoVerificado(l.Servidor)) s << "  " << kMarcaNaoVerificado;
    s << "\n";
    // Certificate warnings are printed only under the certificate step.
    if (!l.AvisoVencimento.empty() && l.Etapa == TEtapaVerificacao::evCertificado)
      s << "      aviso: certificado " << l.AvisoVencimento << "\n";
    if (l.ForaDaICPBrasil && l.Etapa == TEtapaVerificacao::evCertificado)
      s << "      aviso: " << kAvisoNaoICPBrasil << "\n";
    if (l.Diagnostico.Falhou()) s << "      falha: " << TextoVisivel(l.Diagnostico.Texto) << "\n";
  }
  if (const std::string servidores = LinhaServidoresNaoVerificados(r); !servidores.empty())
    s << "  " << kMarcaNaoVerificado << " " << TextoVisivel(servidores) << "\n";
  // The message may carry a server's text: one line, nothing raw.
  if (!r.Mensagem.empty()) s << "\n" << TextoVisivel(r.Mensagem) << "\n";
  return s.str();
}

void RepararTextos(nlohmann::json& j) {
  // Walks values recursively and replaces each string that is not valid UTF-8 with DeUTF8(t);
  // object keys are not visited.
  if (j.is_string()) {
    const std::string& t = j.get_ref<const std::string&>();
    if (!EhUTF8Valido(t)) j = DeUTF8(t);
  } else if (j.is_structured()) {
    for (auto& filho : j) RepararTextos(filho);
  }
}

// j is taken by value, so the repair does not change the caller's object.
std::string TextoJson(nlohmann::json j, int recuo) {
  RepararTextos(j);
  // Nothing invalid is left; the writer's own replacement only guards against a slip here.
  return j.dump(recuo, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json JsonRetorno(const TRetornoStatus& r) {
  // Times as the server wrote them: ISO 8601 with its own UTC offset.
  return {{"cStat", r.cStat},
          {"xMotivo", r.xMotivo},
          {"xObs", r.xObs},
          {"tMed", r.tMed},
          {"dhRecbto", r.dhRecbtoRecebido},
          {"dhRetorno", r.dhRetornoRecebido},
          {"versao", r.versao},
          {"tpAmb", AmbienteParaTexto(r.tpAmb)},
          {"verAplic", r.verAplic},
          {"cUF", r.cUF},
          {"url", r.URL},
          {"versaoLayout", r.VersaoLayout}};
}

nlohmann::json JsonDiagnostico(const TDiagnostico& d) {
  // With no failure the field is null rather than an object.
  if (!d.Falhou()) return nullptr;
  return {{"camada", NomeCamada(d.Camada)},
          {"descricao", DescricaoCamada(d.Camada)},
          {"certificadoRecusado", d.CertificadoRecusado},
          {"codigoHTTP", d.CodigoHTTP},
          {"codigoInterno", d.CodigoInterno},
          {"texto", d.Texto}};
}

nlohmann::json JsonServidor(const TConfiancaServidor& s) {
  // null when the server's trust was not evaluated.
  if (!s.Avaliado) return nullptr;
  return {{"verificado", s.Verificado}, {"motivo", s.Motivo},     {"emissor", s.Emissor},
          {"sujeito", s.Sujeito},       {"validade", s.Validade}, {"fraquezas", s.Fraquezas},
          {"recusado", s.Recusado}};
}

nlohmann::json JsonLinha(const TResultadoEtapa& l) {
  nlohmann::json j = {{"etapa", NomeEtapa(l.Etapa)},
                      {"desfecho", NomeDesfecho(l.Desfecho)},
                      {"texto", l.Texto},
                      {"duracaoMs", l.DuracaoMs},
                      {"erro", l.TextoErro},
                      {"falha", JsonDiagnostico(l.Diagnostico)}};
  // Certificate fields appear only on the certificate step; avisoICPBrasil is "" when the
  // certificate is within ICP-Brasil.
  if (l.Etapa == TEtapaVerificacao::evCertificado) {
    j["vencimento"] = DataHoraISO(l.Vencimento);
    j["diasParaVencer"] = l.DiasParaVencer;
    j["venceEmBreve"] = l.VenceEmBreve;
    j["avisoVencimento"] = l.AvisoVencimento;
    j["icpBrasil"] = !l.ForaDaICPBrasil;
    j["avisoICPBrasil"] = l.ForaDaICPBrasil ? kAvisoNaoICPBrasil : "";
  }
  // Family steps carry the call and reply fields, merged at the top level of the step's object.
  if (FamiliaDaEtapa(l.Etapa)) {
    j["chamadaFeita"] = l.ChamadaFeita;
    j["servidor"] = JsonServidor(l.Servidor);
    j.update(JsonRetorno(l.Retorno));
    // No call, no environment asked: the reply's default environment is not the service's.
    if (!l.ChamadaFeita) j["tpAmb"] = "";
  }
  return j;
}

nlohmann::json JsonVerificacao(const TRelatorioVerificacao& r, TdoxTipoAmbiente ambiente, TDataHora momento) {
  nlohmann::json linhas = nlohmann::json::array();
  for (const TResultadoEtapa& l : r.Linhas) {
    // A family asked only on request is not listed when it was not: a default run reads as it always has.
    const auto f = FamiliaDaEtapa(l.Etapa);
    // An optional family is dropped only when it was not selected; default families are always
    // listed, and optional ones appear once they run.
    if (f && !Familia(*f).Padrao && l.Desfecho == TDesfecho::deNaoSelecionada) continue;
    linhas.push_back(JsonLinha(l));
  }
  // dataAtual repeats momento; dataCertificado is the certificate step's expiry, which is "" when
  // that date is empty.
  return {
      {"formato", kFormatoJson},
      {"momento", DataHoraISO(momento)},
      {"uf", r.UF},
      {"ambiente", NomeAmbiente(ambiente)},
      {"concluida", r.Concluida},
      {"semCertificado", r.SemCertificado},
      {"etapaComErro", r.EtapaComErro ? nlohmann::json(NomeEtapa(*r.EtapaComErro)) : nlohmann::json(nullptr)},
      {"mensagem", r.Mensagem},
      {"dataAtual", DataHoraISO(momento)},
      {"dataCertificado", DataHoraISO(r.Linha(TEtapaVerificacao::evCertificado).Vencimento)},
      {"servidoresNaoVerificados", LinhaServidoresNaoVerificados(r)},
      {"avisos", r.AvisosLog()},
      {"checagens", linhas}};
}

}  // namespace quorel::cli
