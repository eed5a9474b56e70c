// Every family of the family table flows through every layer from its row alone: the test walks
// Familias() and finds each one in the chain (a row, answered by its status call), the panorama (a
// column), the history (written and read back through SQL), the metrics (a label), the JSON and the
// command line (--familias, --todas-familias, the help). A new row is enough: a layer that wanted
// more would fail here for it. The addresses are the embedded tables moved to the strict simulator.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ComandoStatus.h"
#include "cli/Demonstracao.h"
#include "cli/LinhaDeComando.h"
#include "cli/OpcoesLinha.h"
#include "cli/Panorama.h"
#include "cli/SaidaVerificacao.h"
#include "historico/RegistrosDeVerificacao.h"
#include "historico/THistorico.h"
#include "historico/TMetricas.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/PortaLocal.h"
#include "tests/support/SimuladorSefaz.h"
#include "verificacao/TPanorama.h"
#include "verificacao/TVerificacao.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kPki = QUOREL_PKI_DIR;

// The family names of the matrix's header ("UF   NFe      CTe ...").
std::vector<std::string> ColunasDaMatriz(const std::string& matriz) {
  std::istringstream linhas(matriz);
  for (std::string linha; std::getline(linhas, linha);) {
    if (!linha.starts_with("UF ")) continue;
    std::istringstream nomes(linha.substr(3));
    std::vector<std::string> colunas;
    for (std::string nome; nomes >> nome;) colunas.push_back(nome);
    return colunas;
  }
  return {};
}

cli::TOpcoesLinha Opcoes(std::vector<std::string> args) {
  args.insert(args.begin(), "quorel-status");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const std::unique_ptr<cli::TComando> c = cli::LerComando(static_cast<int>(argv.size()), argv.data());
  return dynamic_cast<const cli::TComandoStatus&>(*c).Opcoes();
}

class FamiliasCamadas : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", FPasta.Texto().c_str(), 1); }

  TAjustesComponentes Ajustes(const std::string& ini) const {
    TAjustesComponentes a;
    a.Certificado.ArquivoPFX = kPki + "/client-aes.pfx";
    a.Certificado.Senha = TTextoSecreto("senha123");
    a.PastaLogs = FPasta.Caminho() / "Logs";
    a.PastaSchemas = fs::path(QUOREL_SOURCE_DIR) / "resources/Schemas";
    a.TempoLimiteMs = 5000;
    a.IniServicos = ini;
    return a;
  }

  teste::TPastaTemporaria FPasta;
  teste::TPortaLocal FInternet{true};
};

TEST_F(FamiliasCamadas, CadaLinhaDaTabelaChegaATodasAsCamadas) {
  teste::TSimuladorSefaz sim({.Estrito = true});
  const std::string ini = (FPasta.Caminho() / "servicos.ini").string();
  std::ofstream(ini) << cli::IniApontandoPara(sim.Porta());
  const TConjuntoFamilias todas = TConjuntoFamilias::Todas();

  // The chain for SP, the calls at once as quorel-status makes them.
  TComponentesVerificacao componentes(todas);
  componentes.Ajustar(Ajustes(ini));
  TVerificacao cadeia(componentes, TSondaInternet(FInternet.Host(), 2000));
  const TRelatorioVerificacao& relatorio = cadeia.Executar(
      {.NumeroSerie = "", .ArquivoPFX = kPki + "/client-aes.pfx", .Senha = TTextoSecreto("senha123")},
      {.UF = "SP", .Familias = todas, .Concorrente = true});
  ASSERT_TRUE(relatorio.Concluida) << relatorio.Mensagem;

  // The panorama of SP.
  TOpcoesPanorama op;
  op.Ajustes = Ajustes(ini);
  op.UFs = TConjuntoUFs::Nenhuma().Incluir("SP");
  op.Familias = todas;
  op.Sonda = FInternet.Host();
  TPanorama panorama(std::move(op));
  const TResultadoPanorama& rodada = panorama.Rodar();
  std::size_t sp = 0;
  while (std::string_view(TabelaUF()[sp].sigla) != "SP") ++sp;

  // What the command line prints of both, with --todas-familias.
  const cli::TOpcoesLinha linha = Opcoes({"--todas-familias", "--uf", "SP"});
  EXPECT_EQ(linha.Familias, todas);
  const std::vector<std::string> colunas = ColunasDaMatriz(cli::MatrizPanorama(rodada, linha, false));
  const json jsonPanorama = cli::JsonPanorama(rodada, linha, TDataHora::Agora());
  const json jsonCadeia = cli::JsonVerificacao(relatorio, TdoxTipoAmbiente::taProducao, TDataHora::Agora());
  const std::string ajuda = cli::AjudaFamilias();

  // The history: the chain's rows through SQL and back; the metrics of the panorama's.
  {
    historico::THistorico h(FPasta.Caminho() / "historico.sqlite");
    h.Gravar(historico::RegistrosDaVerificacao(relatorio, TdoxTipoAmbiente::taProducao, "serie",
                                               historico::AgoraUtcMs(),
                                               historico::TOrigemVerificacao::ovLinha));
  }
  std::map<TFamiliaStatus, int> lidas;
  historico::THistorico(FPasta.Caminho() / "historico.sqlite", true)
      .Percorrer({}, [&](const historico::TRegistroHistorico& r) { ++lidas[r.Familia]; });
  historico::TMetricas metricas;
  metricas.Registrar(historico::RegistrosDoPanorama(rodada, TdoxTipoAmbiente::taProducao,
                                                    historico::AgoraUtcMs(),
                                                    historico::TOrigemVerificacao::ovPanorama));
  const std::string textoMetricas = metricas.Texto();

  ASSERT_EQ(colunas.size(), Familias().size());
  for (const TFamilia& f : Familias()) {
    const std::string nome(f.Nome);
    SCOPED_TRACE(nome);

    const TResultadoEtapa& l = relatorio.Linha(EtapaDaFamilia(f.Valor));
    EXPECT_EQ(NomeEtapa(l.Etapa), nome);
    EXPECT_EQ(l.Desfecho, TDesfecho::deSucesso) << l.Texto << " " << l.TextoErro;
    EXPECT_TRUE(l.Texto.starts_with(f.Prefixo)) << l.Texto;
    EXPECT_EQ(l.Retorno.cStat, 107);
    EXPECT_FALSE(fs::is_empty(FPasta.Caminho() / "Logs" / nome));

    EXPECT_EQ(rodada.Celulas[sp][Indice(f.Valor)].Estado, TEstadoCelula::ecEmOperacao);
    EXPECT_EQ(colunas[Indice(f.Valor)], nome);
    EXPECT_EQ(jsonPanorama["ufs"]["SP"][nome]["estado"], "em-operacao");

    const json& checagem = jsonCadeia["checagens"][2 + Indice(f.Valor)];
    EXPECT_EQ(checagem["etapa"], nome);
    EXPECT_EQ(checagem["desfecho"], "sucesso");
    EXPECT_EQ(checagem["cStat"], 107);

    EXPECT_EQ(lidas[f.Valor], 1);
    EXPECT_NE(textoMetricas.find("familia=\"" + nome + "\""), std::string::npos);

    EXPECT_EQ(Opcoes({"--familias", nome}).Familias, TConjuntoFamilias::Nenhuma().Incluir(f.Valor));
    EXPECT_NE(ajuda.find(nome), std::string::npos);
  }
  EXPECT_EQ(lidas.size(), Familias().size());
}

}  // namespace
}  // namespace quorel
