/*
 * Builds the environment of a --ao-mudar command and runs it. AmbienteDaMudanca turns one change
 * into QUOREL_* lines. AmbienteDoComando puts in front of them the listed variables this process
 * has. RodarAoMudar starts /bin/sh -c with that list as the command's whole environment and
 * gathers exit code, output and error into a TResultadoAoMudar.
 */
#include "cli/ComandoAoMudar.h"

#include <cstdlib>

#include "xml/Texto.h"
#include "xml/TextoVisivel.h"

namespace quorel::cli {

namespace {

constexpr std::size_t kMaxXMotivo = 1024;

}  // namespace

std::vector<std::string> AmbienteDaMudanca(const historico::TMudanca& m) {
  // The reason is made visible first and then cut to kMaxXMotivo bytes, so the limit counts the
  // visible form the command receives.
  const std::string motivo(CortarEmBytes(TextoVisivel(m.xMotivo), kMaxXMotivo));
  return {"QUOREL_UF=" + m.UF,
          "QUOREL_FAMILIA=" + std::string(NomeFamilia(m.Familia)),
          "QUOREL_AMBIENTE=" + std::string(NomeAmbiente(m.Ambiente)),
          "QUOREL_DESFECHO_ANTERIOR=" + std::string(NomeDesfecho(m.DesfechoAnterior)),
          "QUOREL_DESFECHO=" + std::string(NomeDesfecho(m.Desfecho)),
          std::string("QUOREL_EM_OPERACAO=") + (m.EmOperacao ? "1" : "0"),
          "QUOREL_CSTAT=" + (m.cStat ? std::to_string(*m.cStat) : std::string()),
          "QUOREL_XMOTIVO=" + motivo};
}

std::vector<std::string> AmbienteDoComando(const std::vector<std::string>& fatos) {
  std::vector<std::string> v;
  for (const char* nome : kVariaveisDoComando) {
    // A variable this process lacks is left out rather than passed empty.
    if (const char* valor = std::getenv(nome)) v.push_back(std::string(nome) + "=" + valor);
  }
  // The facts come after the passed-through variables.
  v.insert(v.end(), fatos.begin(), fatos.end());
  return v;
}

TResultadoAoMudar RodarAoMudar(const std::string& comando, const std::vector<std::string>& ambiente,
                               std::chrono::milliseconds limite,
                               const std::function<void(TProcesso*)>& vigia) {
  TResultadoAoMudar r;
  try {
    TProcesso p({.Argv = {"/bin/sh", "-c", comando},
                 .Ambiente = ambiente,
                 .Saida = TDestinoSaida::dsCapturada,
                 .Erros = TDestinoSaida::dsNaSaida,
                 .LimiteCaptura = kLimiteSaidaAoMudar});
    // The watcher gets the process before the wait and null right after it, so no other thread
    // keeps a pointer to p once it is gone.
    if (vigia) vigia(&p);
    try {
      r.Codigo = p.EsperarOuParar(limite);
    } catch (const std::exception& e) {
      r.Erro = e.what();
    }
    if (vigia) vigia(nullptr);
    r.Saida = p.Saida();
    r.SaidaCortada = p.SaidaCortada();
  } catch (const std::exception& e) {
    r.Erro = e.what();
  }
  return r;
}

}  // namespace quorel::cli
