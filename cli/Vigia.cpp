#include "cli/Vigia.h"

#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <ostream>
#include <system_error>

#include "cli/Acompanhamento.h"
#include "cli/ComandoStatus.h"
#include "cli/Panorama.h"
#include "cli/ParadaDaExecucao.h"
#include "cli/Preparacao.h"
#include "cli/SaidaVerificacao.h"
#include "dfe/SincronizacaoAdiada.h"
#include "historico/RegistrosDeVerificacao.h"
#include "verificacao/TVerificacaoEnderecos.h"
#include "xml/TextoVisivel.h"

namespace quorel::cli {

namespace {

// The PFX changed on disk: it is loaded again (with its password, read again from where it came), and
// the panorama takes it from the next round on. Said once for each change; one that cannot be loaded
// (a copy under way, a new password not yet in place) leaves the watch with the certificate it has.
void Recarregar(const TOpcoesLinha& o, TPreparo& preparo, TPanorama& panorama, const std::string& arquivo,
                std::ostream& avisos) {
  try {
    TPreparo novo = Preparar(o, &preparo.Certificado.Senha);
    TComponentesVerificacao c(o.Familias);
    Aplicar(c, o, novo);
    PrepararCertificados(c);
    const std::string serie = c.Principal().SSL().CertNumeroSerie();
    panorama.TrocarAjustes(Ajustes(o, novo));
    preparo = std::move(novo);
    avisos << "quorel-status: certificado trocado em " << arquivo << ": recarregado (série "
           << TextoVisivel(serie) << ")\n"
           << std::flush;
  } catch (const std::exception& e) {
    avisos << "quorel-status: aviso: certificado trocado em " << arquivo
           << ", mas não foi possível carregá-lo (segue o anterior): " << TextoVisivel(e.what()) << "\n"
           << std::flush;
  }
}

bool ChamouNaRodada(const TResultadoPanorama& r) {
  return std::ranges::any_of(r.Endpoints,
                             [&r](const TEndpoint& e) { return e.RodadaConsultada == r.Rodada; });
}

}  // namespace

TRelogioVigia::time_point ProximaRodada(TRelogioVigia::time_point inicio, TRelogioVigia::time_point fim,
                                        std::chrono::seconds intervalo, bool chamou) noexcept {
  const auto pelo = inicio + intervalo;
  if (!chamou) return pelo;
  return std::max(pelo, fim + TLimiteChamadas::kIntervaloMinimo);
}

TArquivoVigiado::TArquivoVigiado(std::string arquivo) : FArquivo(std::move(arquivo)), FVisto(Estado()) {}

TArquivoVigiado::TEstado TArquivoVigiado::Estado() const {
  struct stat st {};
  if (FArquivo.empty() || ::stat(FArquivo.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, static_cast<unsigned long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool TArquivoVigiado::Mudou() {
  const TEstado agora = Estado();
  if (agora == FVisto) return false;
  FVisto = agora;
  return true;
}

int ExecutarPanorama(const TOpcoesLinha& o, std::ostream& saida) {
  TPreparo preparo = Preparar(o);
  TPanorama panorama(OpcoesPanorama(o, preparo));
  TArquivoVigiado pfx(preparo.Certificado.ArquivoPFX);
  const bool laco = o.IntervaloSeg > 0 || o.Rodadas > 0;
  const bool cores = UsarCores(o);
  TAcompanhamento acompanhamento(o, std::cerr);
  TParadaDaExecucao parada;
  int codigo = 0;
  for (unsigned rodada = 1;; ++rodada) {
    if (rodada > 1 && pfx.Mudou()) Recarregar(o, preparo, panorama, pfx.Arquivo(), std::cerr);
    const auto inicio = TRelogioVigia::now();
    const TDataHora momento = TDataHora::Agora();
    const TParadaDaExecucao::TRodada emRodada(parada);
    const TResultadoPanorama& r = panorama.Rodar(parada.Token());
    const auto fim = TRelogioVigia::now();
    // A signal ended the round: what it decided is kept, nothing half-done is printed.
    acompanhamento.AvisarLogs(r.AvisosLog());
    acompanhamento.Registrar(
        historico::RegistrosDoPanorama(r, o.Ambiente, historico::AgoraUtcMs(),
                                       historico::TOrigemVerificacao::ovPanorama),
        r.SerieCertificado,
        r.Validade.Vencimento.Vazia() ? std::nullopt : std::optional<int>(r.Validade.DiasParaVencer));
    if (r.Cancelada) break;
    codigo = CodigoSaidaPanorama(r, o);
    if (o.Json) {
      saida << TextoJson(JsonPanorama(r, o, momento), laco ? -1 : 2) << "\n";
    } else {
      saida << MatrizPanorama(r, o, cores) << (laco ? "\n" : "");
    }
    saida.flush();
    if (!laco || (o.Rodadas && rodada >= o.Rodadas)) break;
    // A watch goes on when a round's files could not be synced; it says so on stderr.
    try {
      TSincronizacaoAdiada::ConcluirAtiva();
    } catch (const std::system_error& e) {
      std::cerr << "quorel-status: " << e.what() << "\n";
    }
    parada.Aguardar(o.IntervaloSeg
                        ? ProximaRodada(inicio, fim, std::chrono::seconds(o.IntervaloSeg), ChamouNaRodada(r))
                        : inicio + std::chrono::seconds(1));
    if (parada.Parada()) break;
  }
  return codigo;
}

}  // namespace quorel::cli
