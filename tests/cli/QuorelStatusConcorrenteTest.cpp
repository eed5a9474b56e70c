// quorel-status making many calls at once against the local SEFAZ simulator: the one-UF run asks the
// four families at once and the panorama asks many endpoints at once, with the certificate on a token
// (the test PKI's SoftHSM2 token, chosen by --serie) or in a PFX file. Repeated runs: the faults these
// guard against showed in some runs only. The ThreadSanitizer run of CI runs these (label concorrente).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/Demonstracao.h"
#include "cli/ProcessoFilho.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SimuladorSefaz.h"

namespace quorel::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using teste::TSimuladorSefaz;

constexpr int kExecucoes = 4;

class QuorelStatusConcorrente : public ::testing::Test {
 protected:
  void SetUp() override {
    FPasta = FTemp.Caminho();
    teste::UsarTokenDoPKI();
    ::setenv("QUOREL_PKCS11_MODULE", teste::kModuloSoftHSM, 1);
    ::setenv("XDG_DATA_HOME", (FPasta / "dados").c_str(), 1);  // an empty PKCS#12 folder
    ::setenv("XDG_CONFIG_HOME", (FPasta / "config").c_str(), 1);
    ::setenv("QUOREL_TESTE_PIN", teste::kPIN, 1);
    ::setenv("QUOREL_TESTE_SENHA", teste::kSenha, 1);
    std::ofstream(FPasta / "servicos.ini") << IniApontandoPara(FSim.Porta());
  }

  // Runs quorel-status with the token's certificate (or the PFX); exit status and standard output.
  std::pair<int, std::string> Rodar(std::vector<std::string> args, bool token = true) {
    std::vector<std::string> argv = {QUOREL_BINARY_DIR "/bin/quorel-status",
                                     token ? "--serie" : "--pfx",
                                     token ? teste::kSerieToken : teste::PKI("client-aes.pfx"),
                                     "--senha-env",
                                     token ? "QUOREL_TESTE_PIN" : "QUOREL_TESTE_SENHA",
                                     "--servicos",
                                     (FPasta / "servicos.ini").string(),
                                     "--logs",
                                     (FPasta / "Logs").string(),
                                     "--sonda",
                                     "127.0.0.1:" + std::to_string(FSim.Porta()),
                                     "--tempo-limite",
                                     "20000",
                                     "--json"};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path out = FPasta / "out";
    fs::remove(out);
    int codigo = -1;
    {
      TProcessoFilho p(argv, out.string(), (FPasta / "err").string());
      codigo = p.Esperar();
    }
    std::ifstream f(out);
    return {codigo, std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>())};
  }

  std::string Erros() const {
    std::ifstream f(FPasta / "err");
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  teste::TPastaTemporaria FTemp;
  fs::path FPasta;
  TSimuladorSefaz FSim;
};

TEST_F(QuorelStatusConcorrente, OneUfAsksTheFourFamiliesAtOnceWithTheTokenKey) {
  for (int i = 0; i < kExecucoes; ++i) {
    SCOPED_TRACE("execução " + std::to_string(i));
    const auto [codigo, saida] = Rodar({"--uf", "MG"});
    ASSERT_EQ(codigo, 0) << saida << Erros();
    const json j = json::parse(saida);
    for (const json& l : j["checagens"]) EXPECT_EQ(l["desfecho"], "sucesso") << l.dump();
  }
  const auto pedidos = FSim.Requisicoes();
  EXPECT_EQ(pedidos.size(), 4u * kExecucoes);
  for (const auto& p : pedidos) EXPECT_NE(p.SujeitoCliente.find("CN=EMPRESA TOKEN LTDA"), std::string::npos);
}

TEST_F(QuorelStatusConcorrente, ThePanoramaAsksEveryEndpointAtOnceWithTheTokenKeyOrThePfx) {
  for (int i = 0; i < 3; ++i) {
    const bool token = i < 2;
    SCOPED_TRACE("execução " + std::to_string(i) + (token ? " (token)" : " (PFX)"));
    const auto [codigo, saida] = Rodar({"--todas-ufs"}, token);
    ASSERT_EQ(codigo, 0) << saida << Erros();
    const json j = json::parse(saida);
    ASSERT_FALSE(j["endpoints"].empty());
    for (const json& e : j["endpoints"]) EXPECT_EQ(e["cStat"], 107) << e.dump();
  }
  std::size_t doToken = 0;
  for (const auto& p : FSim.Requisicoes())
    doToken += p.SujeitoCliente.find("CN=EMPRESA TOKEN LTDA") != std::string::npos;
  EXPECT_EQ(doToken * 3, FSim.Requisicoes().size() * 2);
}

}  // namespace
}  // namespace quorel::cli
