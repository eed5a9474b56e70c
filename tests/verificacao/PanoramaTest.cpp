// The panorama engine without the command line: a few UFs against the local SEFAZ simulator, each
// distinct endpoint asked once and its answer shared, answers reported as they arrive, cells for
// what was left out, a second round held back by the rate rules, and no call with a certificate
// that is not valid.

#include "verificacao/TPanorama.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/PastaTemporaria.h"
#include "tests/support/PortaLocal.h"
#include "tests/support/SimuladorSefaz.h"
#include "verificacao/EVerificacao.h"
#include "verificacao/ResumoConfianca.h"

namespace quorel {
namespace {

using teste::TPastaTemporaria;
using teste::TPortaLocal;
using teste::TSimuladorSefaz;

std::size_t PosicaoUF(std::string_view sigla) {
  for (std::size_t i = 0; i < kNumUFs; ++i)
    if (sigla == TabelaUF()[i].sigla) return i;
  return kNumUFs;
}

// SP and MG share one NF-e address, which SP's NFC-e also uses; MG has no NFC-e; one CT-e address
// for both; MDF-e only for SP.
void EscreverIni(const std::filesystem::path& arquivo, const std::string& base) {
  std::ofstream f(arquivo);
  f << "[NFe_SP_P]\nNfeStatusServico_4.00=" << base << "/nfe/NFeStatusServico4\n\n"
    << "[NFe_MG_P]\nNfeStatusServico_4.00=" << base << "/nfe/NFeStatusServico4\n\n"
    << "[NFCe_SP_P]\nNfeStatusServico_4.00=" << base << "/nfe/NFeStatusServico4\n\n"
    << "[NFCe_MG_P]\n\n"
    << "[CTe_SP_P]\nCTeStatusServico_4.00=" << base << "/cte/CTeStatusServicoV4\n\n"
    << "[CTe_MG_P]\nCTeStatusServico_4.00=" << base << "/cte/CTeStatusServicoV4\n\n"
    << "[MDFe_SP_P]\nMDFeStatusServico_3.00=" << base << "/mdfe/MDFeStatusServico\n\n";
}

class PanoramaTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", FPasta.Texto().c_str(), 1); }

  TOpcoesPanorama Opcoes(const TSimuladorSefaz& sim) {
    EscreverIni(FPasta.Caminho() / "servicos.ini", sim.Url(""));
    TOpcoesPanorama o;
    o.Ajustes = {.Certificado = {.ArquivoPFX = std::string(QUOREL_PKI_DIR) + "/client-aes.pfx",
                                 .Senha = TTextoSecreto("senha123")},
                 .PastaLogs = FPasta.Caminho() / "Logs",
                 .PastaSchemas = std::filesystem::path(QUOREL_SOURCE_DIR) / "resources/Schemas",
                 .TempoLimiteMs = 5000,
                 .IniServicos = (FPasta.Caminho() / "servicos.ini").string()};
    o.UFs = TConjuntoUFs::Nenhuma().Incluir("SP").Incluir("MG");
    o.Familias = TConjuntoFamilias::Nenhuma()
                     .Incluir(TFamiliaStatus::fsNFe)
                     .Incluir(TFamiliaStatus::fsNFCe)
                     .Incluir(TFamiliaStatus::fsCTe);
    o.Concorrencia = 2;
    o.Sonda = FInternet.Host();
    return o;
  }

  static const TCelula& Celula(const TResultadoPanorama& r, std::string_view uf, TFamiliaStatus f) {
    return r.Celulas[PosicaoUF(uf)][Indice(f)];
  }

  TPastaTemporaria FPasta;
  TPortaLocal FInternet{true};
};

TEST_F(PanoramaTest, EachEndpointAskedOnceAndSharedByTheCellsItServes) {
  TSimuladorSefaz sim;
  TPanorama p(Opcoes(sim));
  std::multiset<std::size_t> avisados;
  p.SetOnEndpoint([&](std::size_t i, const TEndpoint& e) {
    avisados.insert(i);
    EXPECT_TRUE(e.Resposta.Executou) << e.URL << ": " << e.Resposta.TextoErro;
  });
  const TResultadoPanorama& r = p.Rodar();

  EXPECT_TRUE(r.InternetOnline);
  EXPECT_FALSE(r.Validade.Vencido);
  ASSERT_EQ(r.Endpoints.size(), 2u);
  EXPECT_EQ(sim.Requisicoes().size(), 2u);
  EXPECT_EQ(avisados, (std::multiset<std::size_t>{0, 1}));

  const TEndpoint& nfe = r.Endpoints[0];
  EXPECT_EQ(nfe.URL, sim.Url("/nfe/NFeStatusServico4"));
  EXPECT_EQ(nfe.Atende.size(), 3u);  // NF-e of SP and MG, NFC-e of SP
  EXPECT_EQ(nfe.Resposta.Retorno.cStat, 107);
  EXPECT_EQ(r.Endpoints[1].Atende.size(), 2u);

  struct TCaso {
    const char* UF;
    TFamiliaStatus Familia;
    TEstadoCelula Estado;
  };
  const TCaso casos[] = {
      {"SP", TFamiliaStatus::fsNFe, TEstadoCelula::ecEmOperacao},
      {"MG", TFamiliaStatus::fsNFe, TEstadoCelula::ecEmOperacao},
      {"SP", TFamiliaStatus::fsNFCe, TEstadoCelula::ecEmOperacao},
      {"MG", TFamiliaStatus::fsNFCe, TEstadoCelula::ecNaoAtendida},
      {"SP", TFamiliaStatus::fsCTe, TEstadoCelula::ecEmOperacao},
      {"MG", TFamiliaStatus::fsCTe, TEstadoCelula::ecEmOperacao},
      {"SP", TFamiliaStatus::fsMDFe, TEstadoCelula::ecNaoSelecionada},
      {"RJ", TFamiliaStatus::fsNFe, TEstadoCelula::ecNaoSelecionada},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(std::string(c.UF) + " " + std::string(NomeFamilia(c.Familia)));
    EXPECT_EQ(Celula(r, c.UF, c.Familia).Estado, c.Estado);
  }
  EXPECT_EQ(Celula(r, "MG", TFamiliaStatus::fsNFCe).Texto, "NFCe: Estado MG não atendida.");
  EXPECT_EQ(Celula(r, "SP", TFamiliaStatus::fsNFCe).Endpoint,
            Celula(r, "MG", TFamiliaStatus::fsNFe).Endpoint);
}

// A family asked for its status only takes its column like the others: NFCom from SVRS for SP and
// from MG's own environment, DC-e from the one national environment for both, asked once with the
// empty SOAP header its table gives, which the strict simulator demands.
TEST_F(PanoramaTest, ANewFamilyTakesItsColumnAndSharesItsEndpoints) {
  TSimuladorSefaz sim({.Estrito = true});
  TOpcoesPanorama o = Opcoes(sim);
  std::ofstream(FPasta.Caminho() / "servicos.ini")
      << "[NFCom_SP_P]\nUsar=NFCom_SVRS_P\n\n[NFCom_MG_P]\nNFComStatusServico_1.00="
      << sim.Url("/mg/NFComStatusServico")
      << "\n\n[NFCom_SVRS_P]\nNFComStatusServico_1.00=" << sim.Url("/svrs/NFComStatusServico.asmx")
      << "\n\n[DCe_SP_P]\nUsar=DCe_AN_P\n\n[DCe_MG_P]\nUsar=DCe_AN_P\n\n[DCe_AN_P]\nDCeStatusServico_1.00="
      << sim.Url("/dce/DCeStatusServico") << "\nCabecalho.DCeStatusServico_1.00=vazio\n";
  o.Familias = TConjuntoFamilias::Nenhuma().Incluir(TFamiliaStatus::fsNFCom).Incluir(TFamiliaStatus::fsDCe);
  TPanorama p(std::move(o));
  const TResultadoPanorama& r = p.Rodar();

  ASSERT_EQ(r.Endpoints.size(), 3u);
  EXPECT_EQ(sim.Requisicoes().size(), 3u);
  for (const TEndpoint& e : r.Endpoints) {
    SCOPED_TRACE(e.URL);
    EXPECT_TRUE(e.Resposta.EmOperacao) << e.Resposta.TextoErro << e.Resposta.Diagnostico.Texto;
    EXPECT_EQ(e.Resposta.Retorno.VersaoLayout, "1.00");
  }
  for (const char* uf : {"SP", "MG"}) {
    for (const TFamiliaStatus f : {TFamiliaStatus::fsNFCom, TFamiliaStatus::fsDCe}) {
      SCOPED_TRACE(std::string(uf) + " " + std::string(NomeFamilia(f)));
      EXPECT_EQ(Celula(r, uf, f).Estado, TEstadoCelula::ecEmOperacao);
    }
    EXPECT_EQ(Celula(r, uf, TFamiliaStatus::fsNFe).Estado, TEstadoCelula::ecNaoSelecionada);
  }
  EXPECT_NE(Celula(r, "SP", TFamiliaStatus::fsNFCom).Endpoint,
            Celula(r, "MG", TFamiliaStatus::fsNFCom).Endpoint);
  EXPECT_EQ(Celula(r, "SP", TFamiliaStatus::fsDCe).Endpoint, Celula(r, "MG", TFamiliaStatus::fsDCe).Endpoint);
  EXPECT_EQ(
      r.Endpoints[static_cast<std::size_t>(Celula(r, "SP", TFamiliaStatus::fsDCe).Endpoint)].Atende.size(),
      2u);
}

// Each call's request and reply land in its family's folder, in a subfolder of the UF asked, and two
// panoramas in the same second keep both rounds' files.
TEST_F(PanoramaTest, LogsGoToPerUFSubfoldersAndNoRoundReplacesAnother) {
  TSimuladorSefaz sim;
  std::vector<std::pair<std::string, std::string>> pastas;  // family folder, UF asked
  for (int rodada = 0; rodada < 2; ++rodada) {
    TPanorama p(Opcoes(sim));
    const TResultadoPanorama& r = p.Rodar();
    ASSERT_EQ(r.Endpoints.size(), 2u);
    pastas.clear();
    for (const TEndpoint& e : r.Endpoints) pastas.emplace_back(NomeFamilia(e.Familia), e.UFRepresentante);
  }
  for (const auto& [familia, uf] : pastas) {
    SCOPED_TRACE(familia + "/" + uf);
    std::set<std::string> pedidos, respostas;
    for (const auto& e : std::filesystem::directory_iterator(FPasta.Caminho() / "Logs" / familia / uf)) {
      const std::string nome = e.path().filename().string();
      if (nome.ends_with("-ped-sta.xml"))
        pedidos.insert(nome.substr(0, nome.size() - 12));
      else if (nome.ends_with("-sta.xml"))
        respostas.insert(nome.substr(0, nome.size() - 8));
    }
    EXPECT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos, respostas);  // every request has its reply under the same name
    for (const auto& e : std::filesystem::directory_iterator(FPasta.Caminho() / "Logs" / familia))
      EXPECT_TRUE(e.is_directory()) << e.path();  // nothing left in the family folder itself
  }
}

// Whatever paces the rounds (a watch's interval, --rodadas alone, the window's button), a second
// round within the minimum interval asks nothing.
TEST_F(PanoramaTest, RepeatedRoundsHoldBackEndpointsAskedWithinTheMinimumInterval) {
  TSimuladorSefaz sim;
  TOpcoesPanorama o = Opcoes(sim);
  TPanorama p(std::move(o));
  p.Rodar();
  ASSERT_EQ(sim.Requisicoes().size(), 2u);

  const TResultadoPanorama& r = p.Rodar();
  EXPECT_EQ(r.Rodada, 2u);
  EXPECT_EQ(sim.Requisicoes().size(), 2u);  // nothing more went out
  for (const TEndpoint& e : r.Endpoints) {
    EXPECT_EQ(e.Espera.Motivo, TLimiteChamadas::TMotivo::mcIntervaloMinimo) << e.URL;
    EXPECT_EQ(e.Resposta.Retorno.cStat, 107) << e.URL;  // the last answer is kept
  }
  // A held-back endpoint's cells keep showing its last answer.
  EXPECT_EQ(Celula(r, "SP", TFamiliaStatus::fsNFe).Estado, TEstadoCelula::ecEmOperacao);
}

// A stop during a round: the call waiting on a silent server ends at once, its endpoint keeps no
// answer from this round (nor counts as asked), the answer that had arrived stays, and the post that
// was cut short still counts for the rate rules (it reached the server).
TEST_F(PanoramaTest, AStopEndsTheRoundAndKeepsOnlyWhatWasAnswered) {
  TSimuladorSefaz sim({.Regras = {"caminho=/cte/* falha=silencio"}});
  TOpcoesPanorama o = Opcoes(sim);
  o.Ajustes.TempoLimiteMs = 120000;
  TPanorama p(std::move(o));
  std::promise<void> nfeRespondida;
  p.SetOnEndpoint([&](std::size_t, const TEndpoint& e) {
    if (e.Familia == TFamiliaStatus::fsNFe) nfeRespondida.set_value();
  });
  std::stop_source parada;
  auto rodada = std::async(std::launch::async, [&] { return &p.Rodar(parada.get_token()); });
  ASSERT_EQ(nfeRespondida.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  ASSERT_TRUE(sim.EsperarRequisicoes(2, std::chrono::seconds(60)));
  parada.request_stop();
  const TResultadoPanorama& r = *rodada.get();

  EXPECT_TRUE(r.Cancelada);
  for (const TEndpoint& e : r.Endpoints) {
    const bool nfe = e.Familia == TFamiliaStatus::fsNFe;
    EXPECT_EQ(e.Consultado, nfe) << e.URL;
    EXPECT_EQ(e.RodadaConsultada, nfe ? 1u : 0u) << e.URL;
  }
  EXPECT_EQ(Celula(r, "SP", TFamiliaStatus::fsNFe).Estado, TEstadoCelula::ecEmOperacao);

  p.SetOnEndpoint({});
  const TResultadoPanorama& depois = p.Rodar();
  EXPECT_FALSE(depois.Cancelada);
  EXPECT_EQ(sim.Requisicoes().size(), 2u) << "an endpoint was asked again within the minimum interval";
  for (const TEndpoint& e : depois.Endpoints)
    EXPECT_EQ(e.Espera.Motivo, TLimiteChamadas::TMotivo::mcIntervaloMinimo) << e.URL;
}

// One authoriser refuses the certificate in the handshake (its client CA list does not hold the test
// PKI), another answers HTTP 403, two take it: the round says the fault lies with those servers. Every
// server reached records what it proved; here none chains to a trusted root.
TEST_F(PanoramaTest, ACertificateRefusedOnlyBySomeServersIsSaidSo) {
  TSimuladorSefaz aceita({.Regras = {"caminho=/proibido/* http=403"}});
  TSimuladorSefaz recusa(
      {.TlsMax = "1.2", .CaCliente = std::string(QUOREL_PKI_DIR) + "/server-nome-errado.crt"});
  TOpcoesPanorama o = Opcoes(aceita);
  {
    std::ofstream f(FPasta.Caminho() / "servicos.ini");
    f << "[NFe_SP_P]\nNfeStatusServico_4.00=" << aceita.Url("/nfe/NFeStatusServico4") << "\n\n"
      << "[NFe_MG_P]\nNfeStatusServico_4.00=" << recusa.Url("/nfe/NFeStatusServico4") << "\n\n"
      << "[CTe_SP_P]\nCTeStatusServico_4.00=" << aceita.Url("/proibido/CTeStatusServicoV4") << "\n\n"
      << "[CTe_MG_P]\nCTeStatusServico_4.00=" << aceita.Url("/cte/CTeStatusServicoV4") << "\n\n";
  }
  o.Familias = TConjuntoFamilias::Nenhuma().Incluir(TFamiliaStatus::fsNFe).Incluir(TFamiliaStatus::fsCTe);
  TPanorama p(o.Copia());
  const TResultadoPanorama& r = p.Rodar();
  ASSERT_EQ(r.Endpoints.size(), 4u);
  const std::string linha = LinhaCertificadoRecusadoSo(r);
  EXPECT_EQ(linha.rfind("Certificado recusado só por: ", 0), 0u) << linha;
  EXPECT_NE(linha.find("MG (TLS unknown_ca)"), std::string::npos) << linha;
  EXPECT_NE(linha.find("SP (HTTP 403)"), std::string::npos) << linha;
  EXPECT_NE(
      linha.find("; aceito pelos outros 2 endereços — o problema está nesses servidores, não no certificado"),
      std::string::npos)
      << linha;
  for (const TEndpoint& e : r.Endpoints) {
    SCOPED_TRACE(e.URL);
    EXPECT_TRUE(e.Resposta.Servidor.Avaliado);
    EXPECT_FALSE(e.Resposta.Servidor.Verificado);
  }
  const std::string servidores = LinhaServidoresNaoVerificados(r);
  EXPECT_EQ(servidores.rfind("2 servidores não verificados: ", 0), 0u) << servidores;

  // Every server refusing it, or every server taking it: nothing to say.
  TSimuladorSefaz outra(
      {.TlsMax = "1.2", .CaCliente = std::string(QUOREL_PKI_DIR) + "/server-nome-errado.crt"});
  {
    std::ofstream f(FPasta.Caminho() / "servicos.ini");
    f << "[NFe_SP_P]\nNfeStatusServico_4.00=" << recusa.Url("/nfe/NFeStatusServico4") << "\n\n"
      << "[NFe_MG_P]\nNfeStatusServico_4.00=" << outra.Url("/nfe/NFeStatusServico4") << "\n\n";
  }
  o.Familias = TConjuntoFamilias::Nenhuma().Incluir(TFamiliaStatus::fsNFe);
  TPanorama todos(std::move(o));
  EXPECT_EQ(LinhaCertificadoRecusadoSo(todos.Rodar()), "");
}

// A certificate not valid yet is refused by every server: like an expired one, no call goes out and
// the cells it would have asked cannot be verified.
TEST_F(PanoramaTest, ACertificateNotValidYetMakesNoCall) {
  TSimuladorSefaz sim;
  TOpcoesPanorama o = Opcoes(sim);
  o.Ajustes.Certificado.ArquivoPFX = std::string(QUOREL_PKI_DIR) + "/futuro.pfx";
  TPanorama p(std::move(o));
  const TResultadoPanorama& r = p.Rodar();
  EXPECT_TRUE(r.Validade.AindaNaoValido);
  EXPECT_FALSE(r.Validade.Utilizavel());
  EXPECT_TRUE(sim.Requisicoes().empty());
  for (const char* uf : {"SP", "MG"})
    EXPECT_EQ(Celula(r, uf, TFamiliaStatus::fsNFe).Estado, TEstadoCelula::ecImpossivel) << uf;
  EXPECT_EQ(Celula(r, "MG", TFamiliaStatus::fsCTe).Estado, TEstadoCelula::ecImpossivel);
}

TEST_F(PanoramaTest, AnUnreadableCertificateEndsTheRoundBeforeAnyCall) {
  TSimuladorSefaz sim;
  TOpcoesPanorama o = Opcoes(sim);
  o.Ajustes.Certificado.Senha = TTextoSecreto("errada");
  TPanorama p(std::move(o));
  EXPECT_THROW(p.Rodar(), EVerificacao);
  EXPECT_TRUE(sim.Requisicoes().empty());
  EXPECT_THROW(TConjuntoUFs::Nenhuma().Incluir("XX"), EVerificacao);
}

}  // namespace
}  // namespace quorel
