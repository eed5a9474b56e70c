#include "cli/ComandoStatus.h"

#include <unistd.h>

#include <iostream>
#include <ostream>

#include "cli/Acompanhamento.h"
#include "cli/ParadaDaExecucao.h"
#include "cli/Preparacao.h"
#include "cli/SaidaVerificacao.h"
#include "historico/RegistrosDeVerificacao.h"
#include "verificacao/TVerificacao.h"

namespace quorel::cli {

namespace {

bool FalhaLocal(const TDiagnostico& d) {
  return d.Camada == TCamadaFalha::cfLocal || d.Camada == TCamadaFalha::cfProxy;
}

// The serial number of the certificate the run loaded; empty when it could not be read.
std::string SerieCarregada(TComponentesVerificacao& c) {
  try {
    return c.Principal().SSL().CertNumeroSerie();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

bool UsarCores(const TOpcoesLinha& o) {
  return o.Cores ? *o.Cores : ::isatty(STDOUT_FILENO) == 1;
}

int CodigoSaida(const TRelatorioVerificacao& r, bool ComProxy) {
  if (r.SemCertificado) throw EArgumento(r.Mensagem);
  if (r.EtapaComErro) {
    const TResultadoEtapa& l = r.Linha(*r.EtapaComErro);
    if (*r.EtapaComErro == TEtapaVerificacao::evCertificado || FalhaLocal(l.Diagnostico))
      throw EArgumento(r.Mensagem);
    // Through a proxy, the connection that failed is the one to the proxy.
    const bool conexao = l.Diagnostico.Camada == TCamadaFalha::cfConexaoTCP ||
                         l.Diagnostico.Camada == TCamadaFalha::cfResolucaoNome;
    if (ComProxy && conexao) throw EArgumento("Proxy recusou a conexão: " + r.Mensagem);
    return kSaidaServicos;
  }
  for (const TResultadoEtapa& l : r.Linhas) {
    if (l.Desfecho != TDesfecho::deSucesso && l.Desfecho != TDesfecho::deNaoSelecionada)
      return kSaidaServicos;
  }
  return kSaidaOk;
}

int ExecutarUmaUF(const TOpcoesLinha& o, std::ostream& saida) {
  const TPreparo preparo = Preparar(o);
  TAcompanhamento acompanhamento(o, std::cerr);
  TComponentesVerificacao componentes(o.Familias);
  Aplicar(componentes, o, preparo);
  TVerificacao verificacao(componentes, TSondaInternet(o.Sonda));
  TOpcoesVerificacao opcoes;
  opcoes.UF = o.UF;
  opcoes.Ambiente = o.Ambiente;
  opcoes.Familias = o.Familias;
  opcoes.Concorrente = true;
  TParadaDaExecucao parada;
  opcoes.Parada = parada.Token();
  const TParadaDaExecucao::TRodada emRodada(parada);
  const TRelatorioVerificacao& r = verificacao.Executar(preparo.Certificado, opcoes);
  const std::string serie = SerieCarregada(componentes);
  const TResultadoEtapa& cert = r.Linha(TEtapaVerificacao::evCertificado);
  acompanhamento.AvisarLogs(r.AvisosLog());
  acompanhamento.Registrar(historico::RegistrosDaVerificacao(r, o.Ambiente, serie, historico::AgoraUtcMs(),
                                                             historico::TOrigemVerificacao::ovLinha),
                           serie,
                           cert.Vencimento.Vazia() ? std::nullopt : std::optional<int>(cert.DiasParaVencer));
  // A signal ended the run (what it decided is kept); the process ends by it once this returns, and
  // nothing half-done is printed.
  if (r.Cancelada) return kSaidaServicos;
  const int codigo = CodigoSaida(r, !o.Proxy.empty());  // raises before anything is printed
  if (o.Json) {
    saida << TextoJson(JsonVerificacao(r, o.Ambiente), 2) << "\n";
  } else {
    saida << TabelaVerificacao(r, TPaleta{UsarCores(o)});
  }
  return codigo;
}

}  // namespace quorel::cli
