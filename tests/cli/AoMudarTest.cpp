// --ao-mudar's command: bounded and reported whatever it does, with the facts and only what a notifier
// needs in its environment (never a password, which leaves the environment once read); and the queue
// that runs the commands beside the rounds: a few at once, the rest in order, a bounded queue whose
// overflow is told once, and a stop that reaches every running command's group.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Acompanhamento.h"
#include "cli/ComandoAoMudar.h"
#include "cli/FilaAoMudar.h"
#include "cli/Senha.h"
#include "tests/support/Fifo.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/VariavelAmbiente.h"

namespace quorel::cli {
namespace {

using namespace std::chrono_literals;
using teste::TFifo;
using teste::TVariavel;

// Splits the text on '\n' with getline, which drops each break; a last line without a break is
// still kept, and empty text gives an empty vector.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> v;
  std::istringstream s(texto);
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

// Each case runs with a 300 ms limit; the expected codes follow the shell rule of 128 plus the
// signal, so 128 + 15 is SIGTERM at the limit and 128 + 9 is SIGKILL once the grace passes with
// TERM trapped.
TEST(AoMudar, ACommandThatFailsHangsOrIgnoresSigtermIsBoundedAndItsOutputKept) {
  struct TCaso {
    const char* nome;
    const char* comando;
    int codigo;
    const char* saida;
  };
  const TCaso casos[] = {
      {"exit 3, both streams in order", "echo um; echo dois >&2; exit 3", 3, "um\ndois\n"},
      {"stopped at the limit", "sleep 30", 128 + 15, ""},
      {"ignores SIGTERM: killed after the grace", "trap '' TERM; sleep 30", 128 + 9, ""},
      {"not a command", "/nao/existe 2>/dev/null", 127, ""},
  };
  for (const TCaso& c : casos) {
    // The first case expects "um\ndois\n" though "dois" went to stderr, so both streams must land
    // in Saida in the order written, and Erro must stay empty even for a failed or killed command.
    const TResultadoAoMudar r = RodarAoMudar(c.comando, AmbienteDoComando({"QUOREL_UF=SP"}), 300ms);
    EXPECT_EQ(r.Codigo, c.codigo) << c.nome;
    EXPECT_EQ(r.Saida, c.saida) << c.nome;
    EXPECT_EQ(r.Erro, "") << c.nome;
  }
}

TEST(AoMudar, TheCommandSeesTheFactsAndWhatANotifierNeedsNeverASecret) {
  // Each TVariavel sets its variable for this test's scope; the expected set keeps the notifier's
  // variables and the facts passed in, and leaves out both passwords and OUTRA.
  const TVariavel variaveis[] = {
      {"HOME", "/home/quem"},
      {"LANG", "pt_BR.UTF-8"},
      {"TZ", "America/Sao_Paulo"},
      {"DISPLAY", ":7"},
      {"WAYLAND_DISPLAY", "wayland-1"},
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"},
      {"XDG_RUNTIME_DIR", "/run/user/1000"},
      {"QUOREL_TESTE_SENHA", "segredo-do-pfx"},
      {"QUOREL_PROXY_SENHA", "segredo-do-proxy"},
      {"OUTRA", "nao-passa"},
  };
  const TResultadoAoMudar r =
      RodarAoMudar("env", AmbienteDoComando({"QUOREL_UF=SP", "QUOREL_CSTAT=107"}), 30s);
  ASSERT_EQ(r.Codigo, 0) << r.Erro;
  std::set<std::string> vistas;
  for (const std::string& l : Linhas(r.Saida))
    if (l.rfind("PWD=", 0) != 0) vistas.insert(l);  // the shell's own
  // PATH is expected with this process's own value, so the command finds programs as the caller
  // does.
  const std::set<std::string> esperadas = {"PATH=" + std::string(std::getenv("PATH")),
                                           "HOME=/home/quem",
                                           "LANG=pt_BR.UTF-8",
                                           "TZ=America/Sao_Paulo",
                                           "DISPLAY=:7",
                                           "WAYLAND_DISPLAY=wayland-1",
                                           "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
                                           "XDG_RUNTIME_DIR=/run/user/1000",
                                           "QUOREL_UF=SP",
                                           "QUOREL_CSTAT=107"};
  EXPECT_EQ(vistas, esperadas);
  // A second check on the raw output catches a secret under any name, not only the ones listed.
  EXPECT_EQ(r.Saida.find("segredo"), std::string::npos);
}

TEST(AoMudar, ASecretReadFromTheEnvironmentLeavesItWipedAndStaysReadable) {
  ::setenv("QUOREL_TESTE_SEGREDO", "segredo-123", 1);
  // The pointer into setenv's buffer lets the test see, after the read, whether the bytes were
  // overwritten in place and not only unlinked from the environment.
  const char* onde = std::getenv("QUOREL_TESTE_SEGREDO");  // setenv's copy, never freed by the library
  const std::optional<TTextoSecreto> lido = SegredoDoAmbiente("QUOREL_TESTE_SEGREDO");
  ASSERT_TRUE(lido);
  EXPECT_TRUE(*lido == "segredo-123");
  EXPECT_EQ(std::getenv("QUOREL_TESTE_SEGREDO"), nullptr) << "a child would inherit it";
  // 11 is the length of "segredo-123"; every one of those bytes is expected to be zero.
  EXPECT_EQ(std::string(onde, 11), std::string(11, '\0')) << "its bytes stay readable in memory";
  // The variable is already gone here, so a successful read shows the value is kept in the process
  // after the first read.
  const std::optional<TTextoSecreto> deNovo = SegredoDoAmbiente("QUOREL_TESTE_SEGREDO");
  ASSERT_TRUE(deNovo);
  EXPECT_TRUE(*deNovo == "segredo-123") << "a second read in the process gets the same value";
  // A name that was never set gives nullopt, not an empty secret.
  EXPECT_FALSE(SegredoDoAmbiente("QUOREL_TESTE_NUNCA_DEFINIDA"));
}

// Each command tells its start and end on `eventos` and waits for a byte on `portao` in between.
std::string ComandoComPortao(const TFifo& eventos, const TFifo& portao) {
  // QUOREL_N is the number passed to Enfileirar; head -c1 blocks until a byte is written to
  // portao, so the test decides when each command ends by writing bytes.
  return "echo \"+$QUOREL_N\" > '" + eventos.Caminho() + "'; head -c1 '" + portao.Caminho() +
         "' > /dev/null; echo \"-$QUOREL_N\" > '" + eventos.Caminho() + "'";
}

TEST(FilaAoMudar, AtMostFourRunAtOnceTheRestWaitInOrderAndTheCallerNeverWaits) {
  teste::TPastaTemporaria pasta;
  TFifo eventos(pasta.Arquivo("eventos"), true), portao(pasta.Arquivo("portao"), true);
  std::mutex trava;
  std::vector<int> codigos;
  {
    // The mutex guards codigos because the callback is given no thread and may run on one other
    // than the test's.
    TFilaAoMudar fila(ComandoComPortao(eventos, portao),
                      [&](const std::string&, const TResultadoAoMudar& r) {
                        const std::lock_guard l(trava);
                        codigos.push_back(r.Codigo);
                      },
                      {});
    // All ten must be accepted at once even though the four that start hang at the gate, so
    // Enfileirar is expected not to wait on running commands.
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(fila.Enfileirar({"QUOREL_N=" + std::to_string(i)}, "n"));

    std::set<std::string> primeiros;
    // A set, because the four starts may come in any order.
    for (int i = 0; i < 4; ++i) primeiros.insert(eventos.Linha(30s).value_or("(nada)"));
    EXPECT_EQ(primeiros, (std::set<std::string>{"+1", "+2", "+3", "+4"}));
    portao.Escrever("x");  // one ends: one more starts, the fifth in the queue
    // Which of the four ends first is not fixed, so only the '-' sign is checked.
    const std::string fim = eventos.Linha(30s).value_or("(nada)");
    EXPECT_EQ(fim.substr(0, 1), "-") << fim;
    EXPECT_EQ(eventos.Linha(30s), "+5");
    // Ten commands minus the one already released leaves nine, so nine bytes let every remaining
    // command through.
    portao.Escrever(std::string(9, 'x'));

    // The counters pick up from the state just reached: three of the first four plus the fifth
    // running, and one ended.
    int rodando = 4, maximo = 4, terminados = 1;
    while (terminados < 10) {
      const std::optional<std::string> e = eventos.Linha(30s);
      ASSERT_TRUE(e) << "after " << terminados << " ends";
      rodando += (*e)[0] == '+' ? 1 : -1;
      terminados += (*e)[0] == '-';
      maximo = std::max(maximo, rodando);
    }
    EXPECT_EQ(maximo, 4);
  }
  // The queue's scope has closed here; all ten results are expected, each with code 0.
  EXPECT_EQ(codigos, std::vector<int>(10, 0));
}

TEST(FilaAoMudar, AFullQueueLeavesTheChangeWithoutCommandAndTheWatchSaysSoOnce) {
  teste::TPastaTemporaria pasta;
  TFifo eventos(pasta.Arquivo("eventos"), true), portao(pasta.Arquivo("portao"), true);
  TOpcoesLinha o;
  o.SemHistorico = true;
  o.AoMudar =
      "echo \"$QUOREL_UF\" > '" + eventos.Caminho() + "'; head -c1 '" + portao.Caminho() + "' > /dev/null";
  const std::vector<std::string> ufs = {"AC", "AL", "AM", "AP", "BA", "CE"};
  // rodada(fora) marks the first `fora` UFs as failed and the rest as succeeding with cStat 107,
  // so rodada(1) after rodada(0) changes only AC and rodada(6) changes the other five.
  const auto rodada = [&](std::size_t fora) {
    std::vector<historico::TRegistroHistorico> v;
    for (std::size_t i = 0; i < ufs.size(); ++i) {
      historico::TRegistroHistorico r;
      r.UF = ufs[i], r.Familia = TFamiliaStatus::fsNFe, r.Ambiente = TdoxTipoAmbiente::taProducao;
      r.Desfecho = i < fora ? TDesfecho::deFalha : TDesfecho::deSucesso;
      if (i >= fora) r.cStat = 107;
      v.push_back(r);
    }
    return v;
  };
  std::ostringstream avisos;
  std::vector<std::string> rodaram;
  {
    // One command at a time and a queue of two: with AC running, AL and AM fill the queue.
    TAcompanhamento a(o, avisos, {.Simultaneos = 1, .MaxFila = 2});
    a.Registrar(rodada(0), "", std::nullopt);  // the baseline
    a.Registrar(rodada(1), "", std::nullopt);  // AC: runs, and waits at the gate
    rodaram.push_back(eventos.Linha(30s).value_or("(nada)"));
    a.Registrar(rodada(6), "", std::nullopt);  // AL, AM queued; AP, BA, CE find the queue full
    // Three bytes release AC, then AL, then AM, each blocking at the gate in turn.
    portao.Escrever("xxx");
    // Only two more lines are awaited, since AP, BA and CE never got a command.
    for (int i = 0; i < 2; ++i) rodaram.push_back(eventos.Linha(30s).value_or("(nada)"));
  }
  EXPECT_EQ(rodaram, (std::vector<std::string>{"AC", "AL", "AM"}));
  // Three changes were dropped, yet exactly one warning line is expected, naming only the first,
  // AP.
  EXPECT_EQ(
      avisos.str(),
      "quorel-status: aviso: --ao-mudar: fila cheia (2 comandos esperando); mudança sem comando (AP NFe)\n");
}

TEST(FilaAoMudar, StoppingDropsTheQueueAndEndsEveryRunningGroupEvenOneIgnoringSigterm) {
  teste::TPastaTemporaria pasta;
  TFifo eventos(pasta.Arquivo("eventos"), false);
  std::atomic<int> avisados = 0;
  // The command keeps the fifo open on fd 3, and so does its background sleep; both ignore
  // SIGTERM, so the writers are gone only if the whole group is killed after the 300 ms grace.
  TFilaAoMudar fila(
      "exec 3> '" + eventos.Caminho() + "'; trap '' TERM; sleep 30 & echo \"$QUOREL_N\" >&3; wait",
      [&](const std::string&, const TResultadoAoMudar&) { ++avisados; }, {.Simultaneos = 2, .Graca = 300ms});
  // With two at once, the third stays in the queue.
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(fila.Enfileirar({"QUOREL_N=" + std::to_string(i)}, "n"));
  std::set<std::string> comecaram = {eventos.Linha(30s).value_or("(nada)"),
                                     eventos.Linha(30s).value_or("(nada)")};
  EXPECT_EQ(comecaram, (std::set<std::string>{"1", "2"}));

  fila.Parar();
  EXPECT_TRUE(eventos.SemEscritores(10s)) << "a command or its background child outlived the stop";
  // No line within 0 ms means the queued third never started.
  EXPECT_EQ(eventos.Linha(0ms), std::nullopt) << "the queued third ran";
  // After Parar the queue refuses new entries.
  EXPECT_FALSE(fila.Enfileirar({"QUOREL_N=4"}, "n"));
  EXPECT_EQ(avisados.load(), 0) << "a command stopped on a signal is not reported";
}

// One NF-e check of SP, in operation or not.
historico::TRegistroHistorico Estado(bool emOperacao) {
  historico::TRegistroHistorico r;
  // The two states differ in Desfecho, cStat (107 against 108) and xMotivo, all of which show up
  // in the command's printf line.
  r.UF = "SP", r.Familia = TFamiliaStatus::fsNFe, r.Ambiente = TdoxTipoAmbiente::taProducao;
  r.Desfecho = emOperacao ? TDesfecho::deSucesso : TDesfecho::deFalha;
  r.cStat = emOperacao ? 107 : 108;
  r.xMotivo = emOperacao ? "Serviço em Operação" : "Serviço Paralisado Momentaneamente";
  return r;
}

std::string Ler(const std::filesystem::path& p) {
  // A missing or unreadable file gives an empty string, which makes the comparison below fail
  // instead of throwing.
  std::ifstream f(p);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(AoMudar, CommandRunsOncePerChangeWithTheFactsInItsEnvironmentNeverInItsText) {
  teste::TPastaTemporaria pasta;
  const auto registro = pasta.Caminho() / "alertas.txt";
  TOpcoesLinha o;
  o.SemHistorico = true;
  // The facts reach the command only as environment variables expanded inside double quotes, so
  // the shell prints their text without running it.
  o.AoMudar =
      "printf '%s|%s|%s|%s|%s|%s\\n' \"$QUOREL_UF\" \"$QUOREL_FAMILIA\" \"$QUOREL_DESFECHO_ANTERIOR\" "
      "\"$QUOREL_DESFECHO\" \"$QUOREL_CSTAT\" \"$QUOREL_XMOTIVO\" >> '" +
      registro.string() + "'; echo saida-do-comando";
  std::ostringstream avisos;
  {
    TAcompanhamento acompanhamento(o, avisos);  // its end waits for the commands queued

    historico::TRegistroHistorico hostil = Estado(false);
    // xMotivo carries command substitution, backticks, an escape byte and a line break, all of
    // which must come out as plain text.
    hostil.xMotivo = "$(touch '" + (pasta.Caminho() / "invadido").string() + "') `id` \x1b[2J;\nfim";
    acompanhamento.Registrar({Estado(true)}, "", std::nullopt);  // baseline
    acompanhamento.Registrar({hostil}, "", std::nullopt);        // change: one alert
    acompanhamento.Registrar({Estado(true)}, "", std::nullopt);  // flapping back within 10 minutes
  }

  // Expected result: one line for the one change, with the escape byte written as \x1B and the
  // line break turned into a space; the flap back adds nothing.
  const std::string esperado = "SP|NFe|sucesso|falha|108|$(touch '" +
                               (pasta.Caminho() / "invadido").string() + "') `id` \\x1B[2J; fim\n";
  EXPECT_EQ(Ler(registro), esperado);
  EXPECT_FALSE(std::filesystem::exists(pasta.Caminho() / "invadido"))
      << "the server's text reached the shell";
  EXPECT_EQ(avisos.str(), "") << "the command's own output goes to stderr, not to the caller's stream";
}

}  // namespace
}  // namespace quorel::cli
