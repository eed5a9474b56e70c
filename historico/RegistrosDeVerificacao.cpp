/*
 * Turns a finished chain run or a panorama round into history rows, one per decided check, in the
 * order of kFamiliasEmOrdem (and of the UF table for the panorama). Each row is filled field by
 * field from the step or the cell; cStat and tMed come only from a call that got a nonzero cStat,
 * and the server's verification stays unknown when no handshake evaluated it. Every row of a run
 * shares the moment, environment, certificate serial and origin the caller passes.
 */
#include "historico/RegistrosDeVerificacao.h"

#include <chrono>

#include "xml/NomesEnum.h"

namespace quorel::historico {

namespace {

// NomeOrigem and OrigemDoNome both read this one table, so a renamed entry changes what is written
// and what is read back alike.
constexpr TNomesEnum<TOrigemVerificacao, 3> kNomesOrigem({"linha", "panorama", "janela"});

// A cStat of 0 counts as none read, so a call that got no readable reply stores no cStat rather
// than 0.
std::optional<std::int64_t> CStatLido(const TRetornoStatus& r, bool chamada) {
  if (!chamada || r.cStat == 0) return std::nullopt;
  return r.cStat;
}

// tMed follows the cStat rule: kept only beside a nonzero cStat, whatever tMed itself holds.
std::optional<std::int64_t> TMedLido(const TRetornoStatus& r, bool chamada) {
  if (!chamada || r.cStat == 0) return std::nullopt;
  return r.tMed;
}

// Unknown when no handshake reached the server's certificate.
std::optional<bool> Verificado(const TConfiancaServidor& s) {
  if (!s.Avaliado) return std::nullopt;
  return s.Verificado;
}

// ecAdiada and ecNaoSelecionada both become deNaoSelecionada; ecErro, and any value not listed,
// falls out of the switch to deErro.
TDesfecho DesfechoDaCelula(TEstadoCelula e) {
  switch (e) {
    case TEstadoCelula::ecEmOperacao:
      return TDesfecho::deSucesso;
    case TEstadoCelula::ecFalha:
      return TDesfecho::deFalha;
    case TEstadoCelula::ecNaoAtendida:
      return TDesfecho::deNaoAtendida;
    case TEstadoCelula::ecContingencia:
      return TDesfecho::deContingencia;
    case TEstadoCelula::ecImpossivel:
      return TDesfecho::deImpossivelVerificar;
    case TEstadoCelula::ecAdiada:
    case TEstadoCelula::ecNaoSelecionada:
      return TDesfecho::deNaoSelecionada;
    case TEstadoCelula::ecErro:
      break;
  }
  return TDesfecho::deErro;
}

}  // namespace

std::string_view NomeOrigem(TOrigemVerificacao o) noexcept {
  return kNomesOrigem(o);
}

std::optional<TOrigemVerificacao> OrigemDoNome(std::string_view nome) noexcept {
  return kNomesOrigem.Valor(nome);
}

// system_clock counts from the Unix epoch, so the value is UTC whatever the machine's zone.
std::int64_t AgoraUtcMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::vector<TRegistroHistorico> RegistrosDaVerificacao(const TRelatorioVerificacao& r,
                                                       TdoxTipoAmbiente Ambiente,
                                                       const std::string& SerieCertificado,
                                                       std::int64_t MomentoMs, TOrigemVerificacao Origem) {
  std::vector<TRegistroHistorico> v;
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    const TResultadoEtapa& l = r.Linha(EtapaDaFamilia(f));
    // Not decided: left out, never reached, or ended by an earlier check that raised.
    if (l.Desfecho == TDesfecho::deNaoSelecionada || l.Desfecho == TDesfecho::deAguardando) continue;
    // A step still in deVerificando is kept only when its call went out; it is then stored as
    // deErro.
    if (l.Desfecho == TDesfecho::deVerificando && !l.ChamadaFeita) continue;
    // Failed on this machine before anything was sent (a key not unlocked, no address): nothing
    // about the service.
    if (l.Desfecho == TDesfecho::deErro && l.Diagnostico.Camada == TCamadaFalha::cfLocal) continue;
    TRegistroHistorico h;
    h.MomentoMs = MomentoMs;
    h.UF = r.UF;
    h.Familia = f;
    h.Ambiente = Ambiente;
    h.Endpoint = l.Retorno.URL;
    h.Desfecho = l.Desfecho == TDesfecho::deVerificando ? TDesfecho::deErro : l.Desfecho;
    h.cStat = CStatLido(l.Retorno, l.ChamadaFeita);
    // Falls back to the local error text when the server sent no xMotivo.
    h.xMotivo = l.Retorno.xMotivo.empty() ? l.TextoErro : l.Retorno.xMotivo;
    h.tMed = TMedLido(l.Retorno, l.ChamadaFeita);
    h.DuracaoMs = l.DuracaoMs;
    h.Camada = l.Diagnostico.Camada;
    h.ServidorVerificado = Verificado(l.Servidor);
    h.SerieCertificado = SerieCertificado;
    h.Origem = Origem;
    v.push_back(std::move(h));
  }
  return v;
}

std::vector<TRegistroHistorico> RegistrosDoPanorama(const TResultadoPanorama& r, TdoxTipoAmbiente Ambiente,
                                                    std::int64_t MomentoMs, TOrigemVerificacao Origem) {
  std::vector<TRegistroHistorico> v;
  const auto& ufs = TabelaUF();
  // iu indexes both the UF table and the rows of Celulas, so the cells are read in TabelaUF order.
  for (std::size_t iu = 0; iu < kNumUFs; ++iu) {
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      const TCelula& c = r.Celulas[iu][Indice(f)];
      if (c.Estado == TEstadoCelula::ecAdiada || c.Estado == TEstadoCelula::ecNaoSelecionada) continue;
      // A negative Endpoint means the cell has none; otherwise it indexes r.Endpoints.
      const TEndpoint* e = c.Endpoint >= 0 ? &r.Endpoints[static_cast<std::size_t>(c.Endpoint)] : nullptr;
      // Counted as a call only when the endpoint was queried, the internet was up and the
      // certificate's validity was usable; otherwise the row is built from the cell's state and
      // text alone.
      const bool chamada = e && e->Consultado && r.InternetOnline && r.Validade.Utilizavel();
      // An answer kept from an earlier round (held back by the rate rules, or left by a stop) is not
      // a check of this one.
      if (chamada && e->RodadaConsultada != r.Rodada) continue;
      // A stopped round ended before reaching this cell: nothing was decided.
      if (!chamada && r.Cancelada && c.Endpoint >= 0) continue;
      TRegistroHistorico h;
      h.MomentoMs = MomentoMs;
      h.UF = ufs[iu].sigla;
      h.Familia = f;
      h.Ambiente = Ambiente;
      h.Desfecho = DesfechoDaCelula(c.Estado);
      // Without a call the layer stays cfNenhuma and xMotivo is the cell's text; a call overwrites
      // both with what its reply holds.
      h.Camada = TCamadaFalha::cfNenhuma;
      h.SerieCertificado = r.SerieCertificado;
      h.Origem = Origem;
      h.xMotivo = c.Texto;
      if (e) h.Endpoint = e->URL;
      if (chamada) {
        const TRespostaStatus& s = e->Resposta;
        // Executou, not chamada, decides whether the reply's cStat and tMed are kept.
        h.cStat = CStatLido(s.Retorno, s.Executou);
        h.tMed = TMedLido(s.Retorno, s.Executou);
        h.xMotivo = s.Retorno.xMotivo.empty() ? s.TextoErro : s.Retorno.xMotivo;
        h.DuracaoMs = s.DuracaoMs;
        h.Camada = s.Diagnostico.Camada;
        h.ServidorVerificado = Verificado(s.Servidor);
      }
      v.push_back(std::move(h));
    }
  }
  return v;
}

}  // namespace quorel::historico
