#include "verificacao/TChamadaStatus.h"

#include <chrono>

#include "dfe/TDFeWebService.h"
#include "dfe/status/TCamposStatusServico.h"
#include "security/FatosTransporte.h"
#include "security/TConfiguracoesInternet.h"
#include "security/TransferenciaCurl.h"
#include "verificacao/TComponentesVerificacao.h"
#include "xml/Excecoes.h"

namespace quorel {

namespace {

// What the transport said when a post failed, caught through the component's transmit-error
// hook; the handler that was there before still runs and still decides.
class TEscutaTransmissao {
 public:
  explicit TEscutaTransmissao(TZeltDFe& c) : FComponente(c), FAnterior(c.OnTransmitError()) {
    c.SetOnTransmitError([this](int HttpError, int InternalError, const std::string& URL,
                                const std::string& DadosEnviados, const std::string& SoapAction,
                                bool& Retentar, bool& Tratado) {
      Transmitiu = true;
      CodigoHTTP = HttpError;
      CodigoInterno = InternalError;
      if (FAnterior) FAnterior(HttpError, InternalError, URL, DadosEnviados, SoapAction, Retentar, Tratado);
    });
  }
  ~TEscutaTransmissao() { FComponente.SetOnTransmitError(std::move(FAnterior)); }
  TEscutaTransmissao(const TEscutaTransmissao&) = delete;
  TEscutaTransmissao& operator=(const TEscutaTransmissao&) = delete;

  bool Transmitiu = false;
  int CodigoHTTP = 0;
  int CodigoInterno = 0;

 private:
  TZeltDFe& FComponente;
  TZeltDFeOnTransmitError FAnterior;
};

// Whether the transport verifies servers: only when the user's internet settings name a CA bundle.
bool VerificaServidor() {
  try {
    TConfiguracoesInternet cfg;
    cfg.Ler();
    return !cfg.CABundle().empty();
  } catch (const std::exception&) {
    return false;  // an unreadable settings file fails every post before TLS anyway
  }
}

}  // namespace

TRespostaStatus ExecutarStatusServico(TComponentesVerificacao& Componentes, TFamiliaStatus familia) {
  TZeltDFe& c = Componentes.Componente(familia);
  const auto [servico, campos] = Familia(familia).Kit.ServicoStatus(c);
  TRespostaStatus r;
  r.Familia = familia;
  if (c.SSL().Parada().stop_requested()) {
    r.Cancelada = true;
    r.TextoErro = kMsgTransferenciaCancelada;
    return r;
  }
  TEscutaTransmissao escuta(c);
  std::shared_ptr<const TFatosTransporte> fatos;
  const auto inicio = std::chrono::steady_clock::now();
  try {
    r.EmOperacao = servico.Executar();
    r.Executou = true;
  } catch (const std::exception& e) {
    r.Excecao = std::current_exception();
    r.TextoErro = e.what();
    fatos = FatosDaExcecao(&e);
  } catch (...) {
    r.Excecao = std::current_exception();
    r.TextoErro = "Erro desconhecido";
  }
  r.DuracaoMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio)
          .count();

  r.Retorno = {campos.Campos(), servico.URL(), servico.VersaoServico()};
  r.AvisoLog = servico.AvisoGravacao();
  const TRetornoStatus& ret = r.Retorno;
  // A call that returned posted; one that raised tells through its exception whether it did.
  if (r.Executou)
    r.Servidor = c.SSL().FatosTransporte().Servidor;
  else if (fatos)
    r.Servidor = fatos->Servidor;
  r.Cancelada = !r.Executou && fatos && fatos->Cancelada;
  r.Tentou = r.Executou || escuta.Transmitiu;
  if (r.Executou) {
    r.Diagnostico = DiagnosticarResposta(r.EmOperacao ? 107 : ret.cStat, ret.xMotivo, servico.RetornoWS(),
                                         c.SSL().HTTPResultCode());
  } else {
    r.Diagnostico = DiagnosticarExcecao(
        {escuta.Transmitiu, escuta.CodigoInterno, escuta.CodigoHTTP, r.TextoErro, VerificaServidor(), fatos});
  }
  return r;
}

}  // namespace quorel
