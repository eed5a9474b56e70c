/*
 * Checks how the quorel-status command line becomes options: UF and environment read
 * case-insensitively, family sets by default, by name or all, the subcommand chosen by the first
 * word, and bad input rejected with an EArgumento whose message is one Portuguese line. It also
 * checks that the simulator's services ini sends every address to loopback. The helpers put the
 * program name in front of the arguments and call LerComando the way main would, then downcast the
 * command they get back to the type they expect.
 */
#include "cli/OpcoesLinha.h"

#include <gtest/gtest.h>

#include <vector>

#include "cli/ComandoServicos.h"
#include "cli/ComandoStatus.h"
#include "cli/Demonstracao.h"
#include "cli/HistoricoDaLinha.h"
#include "cli/LinhaDeComando.h"

namespace quorel::cli {
namespace {

// The options of the program alone, as the command line gave them.
TOpcoesLinha Ler(std::vector<const char*> args) {
  // argv[0] is the program name, so the options start at index 1 as they do in main; without it
  // the first option would be taken as the name.
  args.insert(args.begin(), "quorel-status");
  const std::unique_ptr<TComando> c = LerComando(static_cast<int>(args.size()), args.data());
  // A dynamic_cast to a reference throws std::bad_cast when the line chose another command, so the
  // test fails instead of reading options from the wrong type.
  return dynamic_cast<const TComandoStatus&>(*c).Opcoes();
}

TEST(OpcoesLinha, ReadsUfEnvironmentAndFamilies) {
  const TOpcoesLinha o =
      Ler({"--uf", "mg", "--ambiente", "homologacao", "--familias", "nfe,MDFe", "--pfx", "x.pfx"});
  // The UF given as "mg" comes back in upper case, and family names are matched regardless of case
  // ("nfe" is NFe).
  EXPECT_EQ(o.UF, "MG");
  EXPECT_EQ(o.Ambiente, TdoxTipoAmbiente::taHomologacao);
  EXPECT_TRUE(o.Familias.Contem(TFamiliaStatus::fsNFe));
  EXPECT_TRUE(o.Familias.Contem(TFamiliaStatus::fsMDFe));
  EXPECT_FALSE(o.Familias.Contem(TFamiliaStatus::fsCTe));
  EXPECT_FALSE(o.Familias.Contem(TFamiliaStatus::fsNFCe));
}

// The default set stays the four families the program was designed with; --todas-familias asks every
// family of the table; the history reports on every family it holds unless told which.
TEST(OpcoesLinha, DefaultFamiliesAllFamiliesAndTheHistory) {
  const TConjuntoFamilias padrao = TConjuntoFamilias::Nenhuma()
                                       .Incluir(TFamiliaStatus::fsNFe)
                                       .Incluir(TFamiliaStatus::fsCTe)
                                       .Incluir(TFamiliaStatus::fsNFCe)
                                       .Incluir(TFamiliaStatus::fsMDFe);
  struct Caso {
    const char* nome;
    std::vector<const char*> args;
    TConjuntoFamilias familias;
  };
  // The families the command read from the line will ask or report on.
  const auto FamiliasLidas = [](std::vector<const char*> args) {
    args.insert(args.begin(), "quorel-status");
    const std::unique_ptr<TComando> c = LerComando(static_cast<int>(args.size()), args.data());
    // The first word picks the command, and each command keeps its families in a different place:
    // the history command in its own options, the services command nested under Servicos, and the
    // status command directly in its options.
    if (const auto* h = dynamic_cast<const TComandoHistorico*>(c.get())) return h->Opcoes().Familias;
    if (const auto* s = dynamic_cast<const TComandoServicos*>(c.get())) return s->Opcoes().Servicos.Familias;
    return dynamic_cast<const TComandoStatus&>(*c).Opcoes().Familias;
  };
  // Without --familias the status and services commands use the four default families, but the
  // history command reports on all of them.
  const Caso casos[] = {
      {"padrão", {}, padrao},
      {"todas", {"--todas-familias"}, TConjuntoFamilias::Todas()},
      {"novas pelo nome",
       {"--familias", "nfcom,NF3e,BPe,dce"},
       TConjuntoFamilias::Nenhuma()
           .Incluir(TFamiliaStatus::fsNFCom)
           .Incluir(TFamiliaStatus::fsNF3e)
           .Incluir(TFamiliaStatus::fsBPe)
           .Incluir(TFamiliaStatus::fsDCe)},
      {"histórico sem --familias", {"historico"}, TConjuntoFamilias::Todas()},
      {"histórico com --familias",
       {"historico", "--familias", "BPe"},
       TConjuntoFamilias::Nenhuma().Incluir(TFamiliaStatus::fsBPe)},
      {"servicos", {"servicos"}, padrao},
      {"servicos de todas", {"servicos", "--todas-familias"}, TConjuntoFamilias::Todas()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(FamiliasLidas(c.args), c.familias);
  }
  // What --help says of them, from the family table.
  const std::string ajuda = AjudaFamilias();
  // This text is built from the family table, so adding or reordering a family changes the
  // expected listing and its default.
  EXPECT_NE(ajuda.find("NFe,CTe,NFCe,MDFe,NFCom,NF3e,BPe,DCe (padrão NFe,CTe,NFCe,MDFe)"), std::string::npos)
      << ajuda;
  EXPECT_NE(ajuda.find("CT-e OS (67) e GTV-e (64) são respondidos pelo serviço de status do CT-e"),
            std::string::npos)
      << ajuda;
}

TEST(OpcoesLinha, BadInputIsOnePortugueseLine) {
  struct Caso {
    std::vector<const char*> args;
    const char* trecho;
  };
  const std::vector<Caso> casos = {
      {{"--uf", "XX"}, "UF desconhecida: XX"},
      {{"--familias", "NFe,NFX"},
       "Família desconhecida: NFX (use NFe, CTe, NFCe, MDFe, NFCom, NF3e, BPe ou DCe)"},
      {{"--familias", "NFe", "--todas-familias"}, "Use --familias ou --todas-familias, não os dois"},
      {{"--ambiente", "teste"}, "Ambiente desconhecido"},
      {{"--serie", "01", "--pfx", "a.pfx"}, "não os dois"},
      {{"--proxy", "semporta"}, "Proxy sem porta"},
      {{"--intervalo", "60"}, "exigem --todas-ufs"},
      {{"--todas-ufs", "--intervalo", "179"}, "--intervalo de 179 s é menor que o mínimo de 180 s"},
      {{"--todas-ufs", "--ao-mudar", "true"}, "exigem --todas-ufs e --intervalo (ou --rodadas)"},
      {{"--senha", "abc"}, "Argumento inválido"},  // no password on the command line
      {{"--concorrencia", "0"}, "Concorrência"},
  };
  for (const Caso& c : casos) {
    try {
      Ler(c.args);
      // Reached only when parsing did not throw; the case's expected fragment names the failing
      // input.
      ADD_FAILURE() << c.trecho;
    } catch (const EArgumento& e) {
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
      // Each error must fit on one line, so no newline may appear anywhere in the message.
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
}

TEST(Demonstracao, IniPointsEveryAddressAtTheSimulatorKeepingPaths) {
  const std::string ini = IniApontandoPara(4443);
  EXPECT_NE(ini.find("[NFe_AM_P]"), std::string::npos);
  EXPECT_NE(ini.find("[CTe_AC_P]"), std::string::npos);
  for (const char* secao : {"[NFCom_SVRS_P]", "[NF3e_MG_P]", "[BPe_SP_H]", "[DCe_AN_P]"})
    EXPECT_NE(ini.find(secao), std::string::npos) << secao;
  EXPECT_NE(ini.find("https://127.0.0.1:4443/services2/services/NfeStatusServico4"), std::string::npos);
  // No address is left pointing anywhere but loopback.
  std::size_t pos = 0, n = 0;
  while ((pos = ini.find("https://", pos)) != std::string::npos) {
    EXPECT_EQ(ini.compare(pos, 23, "https://127.0.0.1:4443/"), 0) << ini.substr(pos, 60);
    ++pos, ++n;
  }
  // Requiring more than 50 addresses keeps the loop from passing on an ini that has almost no
  // addresses to check.
  EXPECT_GT(n, 50u);
}

}  // namespace
}  // namespace quorel::cli
