/*
 * Applies the settings to each component, builds the verification chain over them, and runs it on
 * FTarefa. Rows and the final report reach the GUI thread as signals. Iniciar gives the job's stop
 * token to the chain's options and to the window interaction, so a stop cuts both the calls under
 * way and any pending prompt. The end callback forgets the password answer before emitting
 * Terminada.
 */
#include "app/ExecucaoCadeia.h"

#include "app/InteracaoJanela.h"
#include "dfe/TConfiguracoes.h"

namespace quorel::app {

TExecucaoCadeia::TExecucaoCadeia(TAjustes Ajustes, std::shared_ptr<TInteracaoJanela> Interacao, QObject* Pai)
    : QObject(Pai), FAjustes(std::move(Ajustes)), FInteracao(std::move(Interacao)) {
  TComponentesVerificacao::CriarPastasDeLogs(FAjustes.PastaLogs);
  FComponentes.ParaCada([this](TZeltDFe& z) {
    TConfiguracoes& cfg = z.Configuracoes();
    // A time-out of zero or less leaves each component's configured value.
    if (FAjustes.TempoLimiteMs > 0)
      cfg.WebServices().SetTimeOut(static_cast<std::int32_t>(FAjustes.TempoLimiteMs));
    if (!FAjustes.IniServicos.empty()) {
      cfg.Arquivos().SetIniServicos(FAjustes.IniServicos);
      // The parameters are read again after the INI is set, so they come from it.
      cfg.WebServices().LerParams();
    }
    cfg.Certificados().SetInteracao(FInteracao);
  });
  FCadeia = std::make_unique<TVerificacao>(
      FComponentes, FAjustes.HostSonda.empty() ? TSondaInternet() : TSondaInternet(FAjustes.HostSonda));
  // Rows reach the GUI thread queued: the worker never waits for painting.
  FCadeia->SetOnLinha([this](const TResultadoEtapa& l) {
    // The row is captured by value, because the worker's reference is no longer valid when the
    // queued call runs.
    QMetaObject::invokeMethod(
        this, [this, l] { emit Linha(l); }, Qt::QueuedConnection);
  });
}

TExecucaoCadeia::~TExecucaoCadeia() {
  // Stops the job and forgets the answer before any member is destroyed.
  Parar();
}

void TExecucaoCadeia::DefinirPastas() {
  FComponentes.DefinirPastas(FAjustes.PastaLogs, FAjustes.PastaSchemas);
}

void TExecucaoCadeia::Iniciar(TCertificadoEscolhido Certificado, TOpcoesVerificacao Opcoes) {
  if (EmExecucao()) return;
  const std::stop_token parada = FTarefa.Iniciar(
      this,
      [this, certificado = std::move(Certificado), opcoes = std::move(Opcoes)](std::stop_token p) mutable {
        // The job's own token replaces any token in the options, so Parar reaches the chain's
        // calls.
        opcoes.Parada = std::move(p);
        try {
          return FCadeia->Executar(certificado, opcoes);
        } catch (const std::exception& e) {
          // The chain reports what its checks raise; anything else still ends the run with its message.
          TRelatorioVerificacao r;
          r.UF = opcoes.UF;
          r.Mensagem = e.what();
          // An unexpected exception is reported as an error at the internet step, carrying the
          // exception's text.
          r.EtapaComErro = TEtapaVerificacao::evInternet;
          return r;
        }
      },
      [this](TRelatorioVerificacao r) {
        FInteracao->Esquecer();  // the answer does not outlive the run
        emit Terminada(r);
      });
  // Called after the job starts, so a pending prompt follows this run's stop token.
  FInteracao->NovaExecucao(parada);
}

void TExecucaoCadeia::Parar() {
  FTarefa.Parar();
  FInteracao->Esquecer();
}

}  // namespace quorel::app
