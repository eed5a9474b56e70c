#include "verificacao/TVerificacao.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <optional>

#include "dfe/TConfiguracoes.h"
#include "verificacao/TChamadaStatus.h"
#include "verificacao/TValidadeCertificado.h"
#include "xml/Fuso.h"

namespace quorel {

namespace {

std::string TextoReinicio(TEtapaVerificacao e) {
  if (e == TEtapaVerificacao::evInternet) return "Status da Internet";
  if (e == TEtapaVerificacao::evCertificado) return "Status do Certificado";
  return std::string(Familia(*FamiliaDaEtapa(e)).Reinicio);
}

std::int64_t MsDesde(std::chrono::steady_clock::time_point inicio) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio)
      .count();
}

}  // namespace

// What a service check will do, decided from the date, the address table, the internet flag and
// the expiry before any call is made.
struct TVerificacao::TPlano {
  enum class TDecisao { Chamar, NaoAtendida, Contingencia, Vencido };  // Vencido: or not valid yet

  TFamiliaStatus Familia = TFamiliaStatus::fsNFe;
  bool Selecionada = false;
  TDecisao Decisao = TDecisao::Chamar;
  TValidadeCertificado Validade;
  std::optional<std::string> Erro;  // the check raised before its call
  TRespostaStatus Resposta;

  TEtapaVerificacao Etapa() const { return EtapaDaFamilia(Familia); }
};

TVerificacao::TVerificacao(TComponentesVerificacao& Componentes, TSondaInternet Sonda)
    : FComponentes(Componentes), FSonda(std::move(Sonda)) {
  for (std::size_t i = 0; i < kNumEtapas; ++i) {
    TResultadoEtapa& l = FRelatorio.Linhas[i];
    l.Etapa = static_cast<TEtapaVerificacao>(i);
    l.Texto = TextoReinicio(l.Etapa);
  }
}

const TRelatorioVerificacao& TVerificacao::Executar(const TCertificadoEscolhido& Certificado,
                                                    const TOpcoesVerificacao& Opcoes) {
  Reiniciar(Opcoes);
  if (Certificado.Vazio()) {
    FRelatorio.SemCertificado = true;
    FRelatorio.Mensagem = kMsgSemCertificado;
    if (FOnFim) FOnFim(FRelatorio);
    return FRelatorio;
  }
  Configurar(Certificado, Opcoes);
  if (!VerificarInternet(Opcoes.Parada) || Cancelar(Opcoes.Parada)) return FRelatorio;
  if (!VerificarCertificado() || Cancelar(Opcoes.Parada)) return FRelatorio;
  if (Opcoes.Concorrente) {
    ExecutarServicosConcorrentes(Opcoes);
  } else {
    ExecutarServicos(Opcoes);
  }
  if (!FRelatorio.EtapaComErro && !FRelatorio.Cancelada) {
    FRelatorio.Concluida = true;
    FRelatorio.Mensagem = kMsgProcessoRealizado;
    if (FOnFim) FOnFim(FRelatorio);
  }
  return FRelatorio;
}

void TVerificacao::Reiniciar(const TOpcoesVerificacao& o) {
  FRelatorio.SemCertificado = false;
  FRelatorio.Concluida = false;
  FRelatorio.Cancelada = false;
  FRelatorio.EtapaComErro.reset();
  FRelatorio.Mensagem.clear();
  for (TResultadoEtapa& l : FRelatorio.Linhas) {
    TResultadoEtapa novo;
    novo.Etapa = l.Etapa;
    novo.Texto = TextoReinicio(l.Etapa);
    if (const auto f = FamiliaDaEtapa(l.Etapa); f && !o.Familias.Contem(*f))
      novo.Desfecho = TDesfecho::deNaoSelecionada;
    l = std::move(novo);
    Avisar(l);
  }
}

void TVerificacao::Configurar(const TCertificadoEscolhido& c, const TOpcoesVerificacao& o) {
  FComponentes.ParaCada([&](TZeltDFe& z) {
    TCertificadosConf& cert = z.Configuracoes().Certificados();
    cert.SetNumeroSerie(c.NumeroSerie);
    cert.SetArquivoPFX(c.ArquivoPFX);
    cert.SetSenha(c.Senha.Texto());
  });
  FComponentes.ParaCada([&](TZeltDFe& z) { z.Configuracoes().WebServices().SetUF(o.UF); });
  FComponentes.ParaCada([&](TZeltDFe& z) { z.Configuracoes().WebServices().SetAmbiente(o.Ambiente); });
  FComponentes.ParaCada([&](TZeltDFe& z) { z.SSL().SetParada(o.Parada); });
  FRelatorio.UF = o.UF;
}

bool TVerificacao::VerificarInternet(const std::stop_token& parada) {
  TResultadoEtapa& l = FRelatorio.Linha(TEtapaVerificacao::evInternet);
  Mostrar(l, TDesfecho::deVerificando, "Verificando Status da internet...");
  const auto inicio = std::chrono::steady_clock::now();
  const bool online = FSonda.Conectar(parada);
  l.DuracaoMs = MsDesde(inicio);
  if (parada.stop_requested()) return !Cancelar(parada);
  if (online) {
    Mostrar(l, TDesfecho::deSucesso, kInternetOnline);
  } else {
    Mostrar(l, TDesfecho::deFalha, kInternetOffline);
  }
  return true;
}

bool TVerificacao::VerificarCertificado() {
  TResultadoEtapa& l = FRelatorio.Linha(TEtapaVerificacao::evCertificado);
  Mostrar(l, TDesfecho::deVerificando, l.Texto);
  const auto inicio = std::chrono::steady_clock::now();
  TValidadeCertificado v;
  bool icpBrasil = false;
  try {
    v = ValidadeDoCertificado(FComponentes.Principal().SSL(), TDataHora::Agora());
    icpBrasil = FComponentes.Principal().SSL().CertEmitidoPelaICPBrasil();
  } catch (const std::exception& e) {
    l.DuracaoMs = MsDesde(inicio);
    EncerrarComErro(l.Etapa, e.what());
    return false;
  }
  l.DuracaoMs = MsDesde(inicio);
  FRelatorio.DataAtual = DataBR(TDataHora::Agora());
  FRelatorio.DataCertificado = v.TextoVencimento;
  l.Vencimento = v.Vencimento;
  l.DiasParaVencer = v.DiasParaVencer;
  l.VenceEmBreve = v.VenceEmBreve;
  l.AvisoVencimento = v.Aviso();
  l.ForaDaICPBrasil = !icpBrasil;
  Mostrar(l, TDesfecho::deVerificando, "Verificando Status da Certificado...");
  if (v.Utilizavel()) {
    Mostrar(l, TDesfecho::deSucesso, v.Texto());
  } else {
    Mostrar(l, TDesfecho::deFalha, v.Texto());
  }
  return true;
}

TVerificacao::TPlano TVerificacao::Planejar(TFamiliaStatus f, const TOpcoesVerificacao& o) {
  TPlano p;
  p.Familia = f;
  p.Selecionada = o.Familias.Contem(f);
  if (!p.Selecionada) return p;
  try {
    // NF-e reads the date from its own component, the others from the CT-e component when it was
    // built, else from their own; all hold the same certificate.
    TZeltDFe& fonte = f != TFamiliaStatus::fsNFe && FComponentes.Tem(TFamiliaStatus::fsCTe)
                          ? FComponentes.Componente(TFamiliaStatus::fsCTe)
                          : FComponentes.Componente(f);
    const TDataHora agora = TDataHora::Agora();
    p.Validade = ValidadeDoCertificado(fonte.SSL(), agora);
    FRelatorio.DataAtual = DataBR(agora);
    FRelatorio.DataCertificado = p.Validade.TextoVencimento;

    // The NFC-e address is looked up first, so "não atendida" shows even offline. A lookup that
    // raises (no schema folder, no NFC-e section) only matters when a call is to be made: an
    // offline or expired run still reaches its contingency rows and the closing message.
    bool atendida = true;
    std::optional<std::string> erroConsulta;
    if (Familia(f).PodeNaoAtender) {
      try {
        atendida = !Familia(f).Kit.UrlStatus(FComponentes.Componente(f)).empty();
      } catch (const std::exception& e) {
        erroConsulta = e.what();
      }
    }
    if (!atendida) {
      p.Decisao = TPlano::TDecisao::NaoAtendida;
    } else if (FRelatorio.Linha(TEtapaVerificacao::evInternet).Texto == kInternetOffline) {
      p.Decisao = TPlano::TDecisao::Contingencia;
    } else if (!p.Validade.Utilizavel()) {
      p.Decisao = TPlano::TDecisao::Vencido;
    } else if (erroConsulta) {
      p.Erro = std::move(erroConsulta);
    }
  } catch (const std::exception& e) {
    p.Erro = e.what();
  }
  return p;
}

void TVerificacao::MostrarInicio(const TPlano& p) {
  TResultadoEtapa& l = FRelatorio.Linha(p.Etapa());
  Mostrar(l, TDesfecho::deVerificando, l.Texto);
  if (p.Erro) return;
  l.Vencimento = p.Validade.Vencimento;
  l.DiasParaVencer = p.Validade.DiasParaVencer;
  l.VenceEmBreve = p.Validade.VenceEmBreve;
  l.AvisoVencimento = p.Validade.Aviso();
  Mostrar(l, TDesfecho::deVerificando, std::string(Familia(p.Familia).Verificando));
}

bool TVerificacao::Concluir(TPlano& p) {
  TResultadoEtapa& l = FRelatorio.Linha(p.Etapa());
  const TFamilia& t = Familia(p.Familia);
  if (p.Erro) {
    EncerrarComErro(l.Etapa, *p.Erro);
    return false;
  }
  switch (p.Decisao) {
    case TPlano::TDecisao::NaoAtendida:
      Mostrar(l, TDesfecho::deNaoAtendida,
              std::string(t.Prefixo) + "Estado " + FRelatorio.UF + " não atendida.");
      return true;
    case TPlano::TDecisao::Contingencia:
      Mostrar(l, TDesfecho::deContingencia, std::string(t.Prefixo) + "Contigência Ativo");
      return true;
    case TPlano::TDecisao::Vencido:
      if (t.ContingenciaComVencido) {
        Mostrar(l, TDesfecho::deContingencia, std::string(t.Prefixo) + "Contigência Ativo");
      } else {
        Mostrar(l, TDesfecho::deImpossivelVerificar, std::string(t.Prefixo) + "Impossível Verificar");
      }
      return true;
    case TPlano::TDecisao::Chamar:
      break;
  }

  const TRespostaStatus& r = p.Resposta;
  if (r.Cancelada) {
    FRelatorio.Cancelada = true;
    return false;
  }
  l.ChamadaFeita = true;
  l.AvisoLog = r.AvisoLog;
  l.Retorno = r.Retorno;
  l.DuracaoMs = r.DuracaoMs;
  l.Diagnostico = r.Diagnostico;
  l.Servidor = r.Servidor;
  if (!r.Executou) {
    EncerrarComErro(l.Etapa, r.TextoErro);
    return false;
  }
  const std::string& xMotivo = r.Retorno.xMotivo;
  if (r.EmOperacao) {
    Mostrar(l, TDesfecho::deSucesso, std::string(t.Prefixo) + xMotivo);
  } else {
    // A reply without a status code that reads as one shows what failed (the server's reason is in
    // that text when it gave one): its reason alone, "Serviço em Operação" in red, would mislead.
    Mostrar(l, TDesfecho::deFalha,
            std::string(t.PrefixoFalha) +
                (r.Retorno.cStat == 0 || xMotivo.empty() ? r.Diagnostico.Texto : xMotivo));
  }
  return true;
}

void TVerificacao::ExecutarServicos(const TOpcoesVerificacao& o) {
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    TPlano p = Planejar(f, o);
    if (!p.Selecionada) continue;
    MostrarInicio(p);
    if (!p.Erro && p.Decisao == TPlano::TDecisao::Chamar) p.Resposta = ExecutarStatusServico(FComponentes, f);
    if (!Concluir(p)) break;
  }
  Cancelar(o.Parada);
}

void TVerificacao::ExecutarServicosConcorrentes(const TOpcoesVerificacao& o) {
  // Every decision first, on this thread: the date sources and the address table are read before
  // any component is busy with its call. A check that raises here ends the plan.
  std::array<std::optional<TPlano>, kNumFamilias> planos;
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    planos[Indice(f)] = Planejar(f, o);
    if (planos[Indice(f)]->Erro) break;
  }

  const auto chamar = [](const std::optional<TPlano>& p) {
    return p && p->Selecionada && !p->Erro && p->Decisao == TPlano::TDecisao::Chamar;
  };
  // A lone call runs on this thread, where its row is shown: a thread would only add its start-up.
  const bool umaSo = std::ranges::count_if(planos, chamar) == 1;
  std::array<std::future<TRespostaStatus>, kNumFamilias> chamadas;
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    if (!umaSo && chamar(planos[Indice(f)]))
      chamadas[Indice(f)] = std::async(std::launch::async, ExecutarStatusServico, std::ref(FComponentes), f);
  }

  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    auto& p = planos[Indice(f)];
    if (!p) break;
    if (!p->Selecionada) continue;
    MostrarInicio(*p);
    if (chamadas[Indice(f)].valid()) {
      p->Resposta = chamadas[Indice(f)].get();
    } else if (umaSo && chamar(p)) {
      p->Resposta = ExecutarStatusServico(FComponentes, f);
    }
    if (!Concluir(*p)) break;
  }
  // Calls still under way belong to checks after the one that ended the chain.
  for (auto& c : chamadas) {
    if (c.valid()) c.wait();
  }
  Cancelar(o.Parada);
}

void TVerificacao::EncerrarComErro(TEtapaVerificacao e, const std::string& Mensagem) {
  TResultadoEtapa& l = FRelatorio.Linha(e);
  l.Desfecho = TDesfecho::deErro;
  l.TextoErro = Mensagem;
  if (!l.Diagnostico.Falhou()) l.Diagnostico = DiagnosticarExcecao({false, 0, 0, Mensagem});
  FRelatorio.EtapaComErro = e;
  FRelatorio.Mensagem = Mensagem;
  Avisar(l);
  if (FOnFim) FOnFim(FRelatorio);
}

bool TVerificacao::Cancelar(const std::stop_token& parada) {
  if (!parada.stop_requested() && !FRelatorio.Cancelada) return false;
  // A run that already ended (a check raised, or the stop was told) is not told again.
  if (FRelatorio.EtapaComErro || FRelatorio.Mensagem == kMsgVerificacaoCancelada) return true;
  FRelatorio.Cancelada = true;
  FRelatorio.Mensagem = kMsgVerificacaoCancelada;
  if (FOnFim) FOnFim(FRelatorio);
  return true;
}

void TVerificacao::Mostrar(TResultadoEtapa& l, TDesfecho d, std::string texto) {
  l.Desfecho = d;
  l.Texto = std::move(texto);
  Avisar(l);
}

void TVerificacao::Avisar(const TResultadoEtapa& l) const {
  if (FOnLinha) FOnLinha(l);
}

}  // namespace quorel
