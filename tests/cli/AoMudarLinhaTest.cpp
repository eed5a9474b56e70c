// quorel-status in a watch with --ao-mudar, as a user runs it against the local SEFAZ simulator: the
// first round finds the internet probe refused, the next ones find it answering, so every MDF-e cell
// changes and a command runs for each. The commands run beside the rounds, a few at once, in a clean
// environment; the password leaves the process's environment once read; SIGTERM stops the running
// commands' process groups and then ends quorel-status by that signal; and a command's background child
// never holds quorel-status's own stderr.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/ComandoAoMudar.h"
#include "cli/Demonstracao.h"
#include "historico/THistorico.h"
#include "tests/support/Arquivos.h"
#include "tests/support/Fifo.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/PortaLocal.h"
#include "tests/support/SimuladorSefaz.h"
#include "tests/support/VariavelAmbiente.h"
#include "xml/Processo.h"

namespace quorel::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::TFifo;
using teste::TVariavel;

class AoMudarLinha : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(FPasta / "servicos.ini") << IniApontandoPara(FSim.Porta()); }

  void TearDown() override {
    for (const std::string& g : FGrupos) ::kill(-std::stoi(g), SIGKILL);  // whatever a failure left
  }

  // Starts the watch; returns once its first round (probe refused) has printed, and lets the probe
  // answer from then on.
  void Vigiar(const std::string& comando, const std::string& ArquivoErros) {
    const std::string pfx = teste::TSimuladorSefaz::PastaPki() + "/client-aes.pfx";
    std::vector<std::string> argv = {QUOREL_BINARY_DIR "/bin/quorel-status",
                                     "--pfx",
                                     pfx,
                                     "--senha-env",
                                     "QUOREL_TESTE_SENHA",
                                     "--sonda",
                                     FSonda.Host()};
    argv.insert(argv.end(), {"--servicos", (FPasta / "servicos.ini").string()});
    argv.insert(argv.end(), {"--logs", (FPasta / "Logs").string()});
    for (const char* a :
         {"--sem-historico", "--todas-ufs", "--familias", "MDFe", "--json", "--rodadas", "1000000"})
      argv.emplace_back(a);
    argv.insert(argv.end(), {"--ao-mudar", comando});
    FQuorel.emplace(TOpcoesProcesso{.Argv = argv,
                                    .Saida = TDestinoSaida::dsCapturada,
                                    .Erros = TDestinoSaida::dsArquivo,
                                    .ArquivoErros = ArquivoErros,
                                    .LimiteCaptura = std::size_t{1} << 20});
    ASSERT_TRUE(FQuorel->LerLinha(120s)) << "no first round";
    FSonda.Escutar();
  }

  // SIGTERM, and the end it brings.
  void Terminar() {
    ASSERT_TRUE(FQuorel->Sinalizar(SIGTERM));
    ASSERT_TRUE(FQuorel->Esperar(30s)) << "quorel-status did not end on SIGTERM";
    EXPECT_EQ(FQuorel->SinalFinal(), SIGTERM) << "it should end by the signal itself";
  }

  const TVariavel FSenha{"QUOREL_TESTE_SENHA", "senha123"};
  const TVariavel FProxySenha{"QUOREL_PROXY_SENHA", "proxy-segredo-xyz"};
  const TVariavel FOutra{"OUTRA", "nao-passa"};
  const TVariavel FDisplay{"DISPLAY", ":7"};
  const TVariavel FModulo{"QUOREL_PKCS11_MODULE", ""};
  teste::TPastaTemporaria FTemp;
  const fs::path FPasta = FTemp.Caminho();
  const TVariavel FDados{"XDG_DATA_HOME", (FPasta / "dados").string()};
  teste::TSimuladorSefaz FSim;
  teste::TPortaLocal FSonda{false};
  std::optional<TProcesso> FQuorel;
  std::vector<std::string> FGrupos;  // of the commands, as they told them
};

TEST_F(AoMudarLinha, CommandsRunBesideTheRoundsCleanOfSecretsAndSigtermStopsTheirGroupsFirst) {
  TFifo eventos((FPasta / "eventos").string(), false);
  const std::string ambiente = (FPasta / "ambiente").string();
  // Each command holds the pipe open, as does the background child it starts; both ignore SIGTERM.
  Vigiar("exec 3> '" + eventos.Caminho() + "'; if mkdir '" + (FPasta / "trava").string() +
             "' 2>/dev/null; then env > '" + ambiente + "'; fi; trap '' TERM; sleep 600 & echo $$ >&3; wait",
         (FPasta / "erros").string());

  for (int i = 0; i < 4; ++i) {
    const std::optional<std::string> grupo = eventos.Linha(60s);
    ASSERT_TRUE(grupo) << "only " << i << " commands running at once\n"
                       << teste::LerArquivo(FPasta / "erros");
    FGrupos.push_back(*grupo);
  }

  // The rounds go on while the commands hang: two more print.
  while (FQuorel->LerLinha(0ms)) {
  }
  EXPECT_TRUE(FQuorel->LerLinha(30s) && FQuorel->LerLinha(30s)) << "the round waited for the commands";

  const std::string proprio = teste::LerArquivo("/proc/" + std::to_string(FQuorel->Pid()) + "/environ");
  EXPECT_EQ(proprio.find("senha123"), std::string::npos) << "the password stayed in the environment";
  EXPECT_EQ(proprio.find("proxy-segredo-xyz"), std::string::npos);

  std::set<std::string> nomes,
      esperados = {"QUOREL_UF",       "QUOREL_FAMILIA",     "QUOREL_AMBIENTE", "QUOREL_DESFECHO_ANTERIOR",
                   "QUOREL_DESFECHO", "QUOREL_EM_OPERACAO", "QUOREL_CSTAT",    "QUOREL_XMOTIVO"};
  for (const char* v : kVariaveisDoComando)
    if (std::getenv(v)) esperados.insert(v);
  const std::string visto = teste::LerArquivo(ambiente);
  std::size_t i = 0;
  for (std::size_t fim; (fim = visto.find('\n', i)) != std::string::npos; i = fim + 1) {
    const std::string nome = visto.substr(i, visto.find('=', i) - i);
    if (nome != "PWD") nomes.insert(nome);  // the shell's own
  }
  EXPECT_EQ(nomes, esperados) << visto;
  EXPECT_NE(visto.find("DISPLAY=:7\n"), std::string::npos) << "a notifier needs the display";

  Terminar();
  EXPECT_TRUE(eventos.SemEscritores(30s)) << "a command or its child outlived quorel-status";
}

TEST_F(AoMudarLinha, ACommandsBackgroundChildNeverHoldsQuorelsStderr) {
  TFifo eventos((FPasta / "eventos").string(), true);
  TFifo erros((FPasta / "erros").string(), false);
  Vigiar("sleep 600 & echo $$ > '" + eventos.Caminho() + "'", erros.Caminho());
  const std::optional<std::string> grupo = eventos.Linha(60s);
  ASSERT_TRUE(grupo) << "no command ran";
  FGrupos.push_back(*grupo);

  Terminar();
  EXPECT_TRUE(erros.SemEscritores(30s)) << "something quorel-status started still holds its stderr";
  while (const std::optional<std::string> g = eventos.Linha(100ms)) FGrupos.push_back(*g);
}

}  // namespace
}  // namespace quorel::cli

namespace quorel::cli {
namespace {

// SIGINT during a watch round waiting on silent servers (time-out two minutes): the calls end at once,
// the process ends by the signal, nothing of the round is printed and no check is recorded for calls
// that were cut short.
TEST(ParadaDaVigia, SigintEndsTheRoundUnderWayAtOnceAndKeepsNothingHalfDone) {
  teste::TSimuladorSefaz sim({.Regras = {"servico=cte falha=silencio"}});
  teste::TPastaTemporaria temp;
  const fs::path pasta = temp.Caminho();
  std::ofstream(pasta / "servicos.ini") << IniApontandoPara(sim.Porta());
  const TVariavel senha{"QUOREL_TESTE_SENHA", "senha123"};
  const TVariavel modulo{"QUOREL_PKCS11_MODULE", ""};
  teste::TPortaLocal sonda{true};
  const fs::path historico = pasta / "historico.sqlite";
  TProcesso quorel(TOpcoesProcesso{.Argv = {QUOREL_BINARY_DIR "/bin/quorel-status",
                                            "--pfx",
                                            teste::TSimuladorSefaz::PastaPki() + "/client-aes.pfx",
                                            "--senha-env",
                                            "QUOREL_TESTE_SENHA",
                                            "--sonda",
                                            sonda.Host(),
                                            "--servicos",
                                            (pasta / "servicos.ini").string(),
                                            "--logs",
                                            (pasta / "Logs").string(),
                                            "--historico",
                                            historico.string(),
                                            "--todas-ufs",
                                            "--familias",
                                            "CTe",
                                            "--tempo-limite",
                                            "120000",
                                            "--intervalo",
                                            "300",
                                            "--json"},
                                   .Saida = TDestinoSaida::dsCapturada,
                                   .Erros = TDestinoSaida::dsArquivo,
                                   .ArquivoErros = (pasta / "erros").string()});
  ASSERT_TRUE(sim.EsperarRequisicoes(1, 60s)) << teste::LerArquivo(pasta / "erros");
  const auto inicio = std::chrono::steady_clock::now();
  ASSERT_TRUE(quorel.Sinalizar(SIGINT));
  ASSERT_TRUE(quorel.Esperar(60s)) << "quorel-status did not end on SIGINT";
  std::cout << "ended "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     inicio)
                   .count()
            << " ms after SIGINT\n";
  EXPECT_EQ(quorel.SinalFinal(), SIGINT) << teste::LerArquivo(pasta / "erros");
  EXPECT_FALSE(quorel.LerLinha(0ms)) << "a stopped round was printed";
  EXPECT_EQ(teste::LerArquivo(pasta / "erros").find("Tempo limite"), std::string::npos)
      << "the calls ran to their time-out";
  if (fs::exists(historico)) {
    historico::THistorico h(historico, true);
    std::size_t linhas = 0;
    h.Percorrer({}, [&](const historico::TRegistroHistorico&) { ++linhas; });
    EXPECT_EQ(linhas, 0u) << "a call cut short was recorded as a check";
  }
}

}  // namespace
}  // namespace quorel::cli
