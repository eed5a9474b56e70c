#include "cli/Acompanhamento.h"

#include <ostream>

#include "cli/ComandoAoMudar.h"
#include "cli/HistoricoDaLinha.h"
#include "xml/ArquivoAtomico.h"
#include "xml/TextoVisivel.h"

namespace quorel::cli {

TAcompanhamento::TAcompanhamento(const TOpcoesLinha& o, std::ostream& avisos)
    : FAvisos(avisos),
      FGravador(GravadorDaLinha(o, avisos)),
      FAoMudar(o.AoMudar),
      FArquivoMetricas(o.MetricasArquivo) {
  if (!o.AoMudar.empty()) FAlertas.emplace();
  if (!o.Metricas.empty()) {
    try {
      FServidor =
          std::make_unique<historico::TServidorMetricas>(o.Metricas, [this] { return FMetricas.Texto(); });
    } catch (const historico::EHistorico& e) {
      throw EArgumento(e.what());
    }
    FAvisos << "quorel-status: métricas em " << FServidor->Url() << "\n" << std::flush;
  }
}

TAcompanhamento::~TAcompanhamento() = default;

void TAcompanhamento::Avisar(bool& avisado, const std::string& m) {
  if (avisado) return;
  avisado = true;
  FAvisos << "quorel-status: aviso: " << TextoVisivel(m) << "\n" << std::flush;
}

void TAcompanhamento::Registrar(const std::vector<historico::TRegistroHistorico>& Registros,
                                const std::string& Serie, std::optional<int> DiasParaVencer) {
  FGravador.Registrar(Registros);
  FMetricas.Registrar(Registros);
  if (DiasParaVencer) FMetricas.RegistrarCertificado(Serie, *DiasParaVencer);
  if (!FArquivoMetricas.empty()) {
    try {
      GravarArquivoAtomico(FArquivoMetricas, FMetricas.Texto(), 0644);
    } catch (const std::exception& e) {
      Avisar(FAvisouArquivo, "Métricas: não foi possível gravar " + FArquivoMetricas + ": " + e.what());
    }
  }
  if (!FAlertas) return;
  for (const historico::TMudanca& m : FAlertas->Comparar(Registros)) {
    const int codigo = RodarAoMudar(FAoMudar, AmbienteDaMudanca(m));
    if (codigo != 0)
      Avisar(FAvisouComando, "--ao-mudar terminou com código " + std::to_string(codigo) + " (" + m.UF + " " +
                                 std::string(NomeFamilia(m.Familia)) + ")");
  }
}

}  // namespace quorel::cli
