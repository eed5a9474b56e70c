// The verification chain driven end to end: the four real components posting over TLS with a real
// PKCS#12 certificate to the local SEFAZ simulator, the internet probe on loopback ports, the
// official schemas, and a services INI pointing every status section at the simulator.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "dfe/TConfiguracoes.h"
#include "dfe/TZeltNFe.h"
#include "security/TArmazemCertificados.h"
#include "tests/support/IniSimulador.h"
#include "tests/support/InteracaoRoteirizada.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/PortaLocal.h"
#include "tests/support/SimuladorSefaz.h"
#include "tests/support/VariavelAmbiente.h"
#include "verificacao/TVerificacao.h"
#include "xml/DataHora.h"
#include "xml/Fuso.h"

namespace quorel {
namespace {

using teste::TPastaTemporaria;
using teste::TPortaLocal;
using teste::TSimuladorSefaz;
using namespace std::chrono_literals;

// Each test builds a simulator, calls Montar to write the services INI and rebuild the components
// and the verification chain, then calls Rodar and checks the returned report, the rows the
// observer recorded and how many requests reached the simulator. Montar must run before Rodar,
// since Rodar uses FVerificacao. Clocks are pinned relative to the test certificate's real expiry,
// read by Vencimento, so dates and warnings do not depend on the day the suite runs. One simulator
// is often kept across several Montar calls, so its request count adds up, and tests compare it
// against a count taken before a run.
const std::string kPki = QUOREL_PKI_DIR;
// The client certificate used by every run unless a test passes another file; kSenha below opens
// it and the other PKCS#12 files used here.
const std::string kPfx = kPki + "/client-aes.pfx";
const std::string kPfxVencido = kPki + "/expired.pfx";
const std::string kSenha = "senha123";

// What an observer saw.
struct TObservado {
  // Every row update the chain reported, in arrival order, including in-progress states, not only
  // final outcomes.
  std::vector<TResultadoEtapa> Linhas;
  // How many times the end callback fired; tests expect exactly one per run and reset the struct
  // between runs.
  int Fins = 0;
};

// Fixture owning a temporary folder for the INI, logs and user settings, plus an open loopback
// port that makes the internet probe report Online.
class VerificacaoTest : public ::testing::Test {
 protected:
  // The user's internet settings (offline switch, CA bundle) come from this test's own folder.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", FPasta.Texto().c_str(), 1); }

  // Components set up like the program's, pointed at `base` (the simulator's URL root).
  void Montar(const std::string& base, const std::string& hostSonda,
              const std::filesystem::path& schemas = std::filesystem::path(QUOREL_SOURCE_DIR) /
                                                     "resources/Schemas",
              bool SemSecaoNFCe = false, TConjuntoFamilias Familias = {}) {
    // Rewritten on every call, so a test can rebuild with different NFC-e settings; with
    // SemSecaoNFCe set, the INI has no NFC-e section for the address lookup to find.
    teste::EscreverIniSimulador(FPasta.Caminho() / "servicos.ini", base, SemSecaoNFCe);
    // Only the families in Familias get a component; the verification built below holds these
    // components, so it is rebuilt every time they are.
    FComponentes = std::make_unique<TComponentesVerificacao>(Familias);
    FComponentes->DefinirPastas(FPasta.Caminho() / "Logs", schemas);
    // Every built component reads the same INI and gets the same time-out, so all families resolve
    // their addresses against the simulator.
    FComponentes->ParaCada([&](TZeltDFe& z) {
      z.Configuracoes().Arquivos().SetIniServicos((FPasta.Caminho() / "servicos.ini").string());
      z.Configuracoes().WebServices().SetTimeOut(5000);
    });
    // The probe aims at hostSonda: a listening loopback port gives "Internet: Online", a closed
    // one gives "Offline".
    FVerificacao = std::make_unique<TVerificacao>(*FComponentes, TSondaInternet(hostSonda, 2000));
    // Each row update is copied into FObservado; one test later replaces this handler to also
    // signal on NF-e's success.
    FVerificacao->SetOnLinha([this](const TResultadoEtapa& l) { FObservado.Linhas.push_back(l); });
    FVerificacao->SetOnFim([this](const TRelatorioVerificacao&) { ++FObservado.Fins; });
  }

  // The certificate's expiry, read through a component of its own.
  static TDataHora Vencimento(const std::string& pfx) {
    // A separate NF-e component opens the PFX so the expiry comes from the certificate itself and
    // stays independent of the fixture's components.
    TZeltNFe z;
    z.Configuracoes().Geral().SetSSLLib(TSSLLib::libCapicomSoap);
    z.Configuracoes().Certificados().SetArquivoPFX(pfx);
    z.Configuracoes().Certificados().SetSenha(kSenha);
    return z.SSL().CertDataVenc();
  }

  // Defaults to UF SP and the client PFX; tests vary only the options or the certificate file.
  const TRelatorioVerificacao& Rodar(const TOpcoesVerificacao& o = {.UF = "SP"},
                                     const std::string& pfx = kPfx) {
    // An empty serial number with a file path makes the certificate come from the PFX; passing
    // neither makes the run stop at once, as SemCertificadoParaNoInicio checks.
    return FVerificacao->Executar({.NumeroSerie = "", .ArquivoPFX = pfx, .Senha = TTextoSecreto(kSenha)}, o);
  }

  // Maps a family to its stage, since report rows are indexed by stage.
  static const TResultadoEtapa& Linha(const TRelatorioVerificacao& r, TFamiliaStatus f) {
    return r.Linha(EtapaDaFamilia(f));
  }

  TPastaTemporaria FPasta;
  TPortaLocal FInternet{true};
  std::unique_ptr<TComponentesVerificacao> FComponentes;
  std::unique_ptr<TVerificacao> FVerificacao;
  TObservado FObservado;
};

// A row that succeeded with a real reply: the service said cStat 107, the layout version matches,
// and no failure layer was diagnosed; SCOPED_TRACE tags any mismatch with the expected text.
void EsperarSucesso(const TResultadoEtapa& l, const std::string& texto, const std::string& versao) {
  SCOPED_TRACE(texto);
  EXPECT_EQ(l.Desfecho, TDesfecho::deSucesso);
  EXPECT_EQ(l.Texto, texto);
  EXPECT_TRUE(l.ChamadaFeita);
  EXPECT_EQ(l.Retorno.cStat, 107);
  EXPECT_EQ(l.Retorno.VersaoLayout, versao);
  EXPECT_FALSE(l.Diagnostico.Falhou());
}

TEST_F(VerificacaoTest, TudoEmOperacaoEmSequenciaEConcorrente) {
  TSimuladorSefaz sim;
  Montar(sim.Url(""), FInternet.Host());
  const TDataHora vence = Vencimento(kPfx);
  // One hundred days before expiry lies outside the expiry warning, so the certificate row has
  // VenceEmBreve false and the services are called.
  TRelogioFixo relogio(vence - std::chrono::days(100));

  for (bool concorrente : {false, true}) {
    SCOPED_TRACE(concorrente ? "concorrente" : "em sequência");
    // Cleared per mode so the end count and recorded rows belong to this run alone.
    FObservado = {};
    const TRelatorioVerificacao& r = Rodar({.UF = "SP", .Concorrente = concorrente});
    EXPECT_TRUE(r.Concluida);
    EXPECT_FALSE(r.EtapaComErro);
    EXPECT_EQ(r.Mensagem, "Processo Realizado. Verifique Resultados Obtidos!");
    EXPECT_EQ(r.UF, "SP");
    EXPECT_EQ(r.DataCertificado, DataBR(vence));
    EXPECT_EQ(r.DataAtual, DataBR(vence - std::chrono::days(100)));

    const TResultadoEtapa& net = r.Linha(TEtapaVerificacao::evInternet);
    EXPECT_EQ(net.Texto, "Internet: Online");
    EXPECT_EQ(net.Desfecho, TDesfecho::deSucesso);
    const TResultadoEtapa& cert = r.Linha(TEtapaVerificacao::evCertificado);
    EXPECT_EQ(cert.Texto, "Certificado: Válido! Vencendo em " + DataBR(vence));
    EXPECT_FALSE(cert.VenceEmBreve);

    EsperarSucesso(Linha(r, TFamiliaStatus::fsNFe), "NFe: Serviço em Operação", "4.00");
    EsperarSucesso(Linha(r, TFamiliaStatus::fsCTe), "CTe: Serviço em Operação", "4.00");
    EsperarSucesso(Linha(r, TFamiliaStatus::fsNFCe), "NFCe: Serviço em Operação", "4.00");
    EsperarSucesso(Linha(r, TFamiliaStatus::fsMDFe), "MDFe: Serviço em Operação", "3.00");
    // The NFC-e URL comes from the INI the simulator base was written into, so the path shows
    // which section was used.
    EXPECT_EQ(Linha(r, TFamiliaStatus::fsNFCe).Retorno.URL, sim.Url("/nfce/NFeStatusServico4"));

    // The observer saw every row turn, final outcomes in chain order, and one end.
    EXPECT_EQ(FObservado.Fins, 1);
    // Only success updates are kept; this drops in-progress updates, so in concurrent mode the
    // order checked is the final outcomes' order, which must still follow the chain.
    std::vector<TEtapaVerificacao> finais;
    for (const TResultadoEtapa& l : FObservado.Linhas)
      if (l.Desfecho == TDesfecho::deSucesso) finais.push_back(l.Etapa);
    EXPECT_EQ(finais,
              (std::vector<TEtapaVerificacao>{TEtapaVerificacao::evInternet, TEtapaVerificacao::evCertificado,
                                              TEtapaVerificacao::evNFe, TEtapaVerificacao::evCTe,
                                              TEtapaVerificacao::evNFCe, TEtapaVerificacao::evMDFe}));
  }
  // Two runs times the four families asked by default gives 8 posts; the internet and certificate
  // steps send nothing to the simulator.
  EXPECT_EQ(sim.Requisicoes().size(), 8u);
  // Request and reply of each call saved under the family's folder.
  std::size_t arquivos = 0;
  // Counts files in any subfolder of Logs, since each family writes under its own folder.
  for (const auto& e : std::filesystem::recursive_directory_iterator(FPasta.Caminho() / "Logs"))
    arquivos += e.is_regular_file();
  // At least one file per call; the bound is a minimum, so it holds however many files each call
  // writes.
  EXPECT_GE(arquivos, 8u);
}

// A run of one family builds that family's component only; the certificate row reads through it.
TEST_F(VerificacaoTest, SoOComponenteDaFamiliaPedidaEConstruido) {
  TSimuladorSefaz sim;
  const TDataHora vence = Vencimento(kPfx);
  // Each pass rebuilds the components with just family f, while the simulator keeps counting
  // across passes.
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    SCOPED_TRACE(NomeFamilia(f));
    const TConjuntoFamilias so = TConjuntoFamilias::Nenhuma().Incluir(f);
    Montar(sim.Url(""), FInternet.Host(), std::filesystem::path(QUOREL_SOURCE_DIR) / "resources/Schemas",
           false, so);
    for (TFamiliaStatus g : kFamiliasEmOrdem) {
      // An absent family has no component: Tem is false and Componente throws std::logic_error
      // instead of building one on demand.
      EXPECT_EQ(FComponentes->Tem(g), g == f) << NomeFamilia(g);
      if (g != f) {
        EXPECT_THROW(FComponentes->Componente(g), std::logic_error) << NomeFamilia(g);
      }
    }
    // With one family built, the principal component is that family's, which is how the
    // certificate row still reads an expiry.
    EXPECT_EQ(&FComponentes->Principal(), &FComponentes->Componente(f));

    // The same one-family set goes in the options, so the other rows end as not selected rather
    // than waiting.
    const TRelatorioVerificacao& r = Rodar({.UF = "SP", .Familias = so, .Concorrente = true});
    EXPECT_TRUE(r.Concluida);
    EXPECT_EQ(r.Linha(TEtapaVerificacao::evCertificado).Texto,
              "Certificado: Válido! Vencendo em " + DataBR(vence));
    for (TFamiliaStatus g : kFamiliasEmOrdem)
      EXPECT_EQ(Linha(r, g).Desfecho, g == f ? TDesfecho::deSucesso : TDesfecho::deNaoSelecionada)
          << NomeFamilia(g);
  }
  // One call per pass, for the single family selected, gives exactly kNumFamilias requests.
  EXPECT_EQ(sim.Requisicoes().size(), kNumFamilias);
}

TEST_F(VerificacaoTest, InternetOfflineDaContingenciaSemChamadas) {
  TSimuladorSefaz sim;
  // A loopback port with nothing listening, so the probe reports Offline.
  TPortaLocal fechada(false);
  // All families are built and asked, including those not asked by default, and each must fall to
  // contingency without a call.
  Montar(sim.Url(""), fechada.Host(), std::filesystem::path(QUOREL_SOURCE_DIR) / "resources/Schemas", false,
         TConjuntoFamilias::Todas());
  TRelogioFixo relogio(Vencimento(kPfx) - std::chrono::days(100));

  // The certificate is still checked offline: its row succeeds even though no service can be
  // reached.
  const TRelatorioVerificacao& r = Rodar({.UF = "SP", .Familias = TConjuntoFamilias::Todas()});
  const TResultadoEtapa& net = r.Linha(TEtapaVerificacao::evInternet);
  EXPECT_EQ(net.Texto, "Internet: Offline");
  EXPECT_EQ(net.Desfecho, TDesfecho::deFalha);
  EXPECT_EQ(r.Linha(TEtapaVerificacao::evCertificado).Desfecho, TDesfecho::deSucesso);
  for (TFamiliaStatus f : kFamiliasEmOrdem) {
    const TResultadoEtapa& l = Linha(r, f);
    EXPECT_EQ(l.Desfecho, TDesfecho::deContingencia);
    EXPECT_EQ(l.Texto, std::string(NomeFamilia(f)) + ": Contigência Ativo");
    EXPECT_FALSE(l.ChamadaFeita);
  }
  EXPECT_TRUE(r.Concluida);
  // Offline, no family posts anything, so the simulator saw no request at all.
  EXPECT_TRUE(sim.Requisicoes().empty());
}

TEST_F(VerificacaoTest, CertificadoVencidoNaoChamaOsServicos) {
  TSimuladorSefaz sim;
  Montar(sim.Url(""), FInternet.Host());
  const TDataHora vence = Vencimento(kPfx);

  {
    // On the expiry day itself the certificate is valid, flagged, and the services are called.
    TRelogioFixo relogio(vence.Data() + 23h + 59min);
    const TRelatorioVerificacao& r =
        Rodar({.UF = "SP", .Familias = TConjuntoFamilias::Nenhuma().Incluir(TFamiliaStatus::fsNFe)});
    EXPECT_EQ(r.Linha(TEtapaVerificacao::evCertificado).Texto,
              "Certificado: Válido! Vencendo em " + DataBR(vence));
    EXPECT_EQ(r.Linha(TEtapaVerificacao::evCertificado).AvisoVencimento, "vence hoje");
    EXPECT_EQ(Linha(r, TFamiliaStatus::fsNFe).Desfecho, TDesfecho::deSucesso);
    EXPECT_EQ(Linha(r, TFamiliaStatus::fsCTe).Desfecho, TDesfecho::deNaoSelecionada);
  }
  // The day after the expiry date, so the certificate reads as expired.
  TRelogioFixo relogio(vence.Data() + std::chrono::days(1));
  // The NF-e call from the block above is already counted; the expired run must add nothing.
  const std::size_t antes = sim.Requisicoes().size();
  const TRelatorioVerificacao& r = Rodar();
  const TResultadoEtapa& cert = r.Linha(TEtapaVerificacao::evCertificado);
  EXPECT_EQ(cert.Texto, "Certificado: Vencido em " + DataBR(vence));
  EXPECT_EQ(cert.Desfecho, TDesfecho::deFalha);
  // Each default family that needs the certificate cannot be checked; NF-C-e instead goes to
  // contingency, checked below.
  EXPECT_EQ(Linha(r, TFamiliaStatus::fsNFe).Texto, "NFe: Impossível Verificar");
  EXPECT_EQ(Linha(r, TFamiliaStatus::fsCTe).Texto, "CTe: Impossível Verificar");
  EXPECT_EQ(Linha(r, TFamiliaStatus::fsMDFe).Texto, "MDFe: Impossível Verificar");
  for (TFamiliaStatus f : {TFamiliaStatus::fsNFe, TFamiliaStatus::fsCTe, TFamiliaStatus::fsMDFe}) {
    EXPECT_EQ(Linha(r, f).Desfecho, TDesfecho::deImpossivelVerificar);
  }
  const TResultadoEtapa& nfce = Linha(r, TFamiliaStatus::fsNFCe);
  EXPECT_EQ(nfce.Texto, "NFCe: Contigência Ativo");
  EXPECT_EQ(nfce.Desfecho, TDesfecho::deContingencia);
  EXPECT_TRUE(r.Concluida);
  EXPECT_EQ(sim.Requisicoes().size(), antes);
}

// A certificate whose validity has not begun is refused by every server: the chain treats it as an
// expired one, says from when it is valid, and makes no call.
TEST_F(VerificacaoTest, CertificadoAindaNaoValidoNaoChamaOsServicos) {
  TSimuladorSefaz sim;
  Montar(sim.Url(""), FInternet.Host());
  {
    // The validity start is shown in local time, so TZ is fixed and tzset makes the C library
    // reload the zone before the runs.
    const teste::TVariavel fuso("TZ", "America/Sao_Paulo");
    ::tzset();
    for (bool concorrente : {false, true}) {
      SCOPED_TRACE(concorrente ? "concorrente" : "em sequência");
      // The not-yet-valid certificate gets the same outcome in both modes.
      const TRelatorioVerificacao& r = Rodar({.UF = "SP", .Concorrente = concorrente}, kPki + "/futuro.pfx");
      const TResultadoEtapa& cert = r.Linha(TEtapaVerificacao::evCertificado);
      EXPECT_EQ(cert.Texto, "Certificado ainda não válido: válido a partir de 01/01/2099 09:00");
      EXPECT_EQ(cert.Desfecho, TDesfecho::deFalha);
      EXPECT_FALSE(cert.VenceEmBreve);
      for (TFamiliaStatus f : {TFamiliaStatus::fsNFe, TFamiliaStatus::fsCTe, TFamiliaStatus::fsMDFe}) {
        EXPECT_EQ(Linha(r, f).Desfecho, TDesfecho::deImpossivelVerificar) << NomeFamilia(f);
        EXPECT_EQ(Linha(r, f).Texto, std::string(NomeFamilia(f)) + ": Impossível Verificar");
      }
      EXPECT_EQ(Linha(r, TFamiliaStatus::fsNFCe).Texto, "NFCe: Contigência Ativo");
      EXPECT_TRUE(r.Concluida);
    }
  }
  ::tzset();
  // Neither mode sent a request: an unstarted validity blocks calls as an expired one does.
  EXPECT_TRUE(sim.Requisicoes().empty());
}

TEST_F(VerificacaoTest, AvisoDeVencimentoEmTrintaDias) {
  TSimuladorSefaz sim;
  Montar(sim.Url(""), FInternet.Host());
  const TDataHora vence = Vencimento(kPfx);
  // Twelve days before the expiry date, at 10:00, falls inside the warning window: DiasParaVencer
  // is 12 and VenceEmBreve is true.
  TRelogioFixo relogio(vence.Data() - std::chrono::days(12) + 10h);
  // No families are selected, so only the internet and certificate rows run.
  const TRelatorioVerificacao& r = Rodar({.UF = "SP", .Familias = TConjuntoFamilias::Nenhuma()});
  const TResultadoEtapa& cert = r.Linha(TEtapaVerificacao::evCertificado);
  EXPECT_EQ(cert.Desfecho, TDesfecho::deSucesso);
  EXPECT_TRUE(cert.VenceEmBreve);
  EXPECT_EQ(cert.DiasParaVencer, 12);
  // The row shows the date only; the warning travels beside it.
  EXPECT_EQ(cert.Texto, "Certificado: Válido! Vencendo em " + DataBR(vence));
  EXPECT_EQ(cert.AvisoVencimento, "vence em 12 dias");
}

// The NFC-e address lookup that raises (no schema folder, no NFC-e section) must not end a run
// that makes no call: offline and expired runs still reach their outcomes and the closing message.
// Online with a valid certificate the lookup's error still ends the chain at NFC-e.
TEST_F(VerificacaoTest, ConsultaDeEnderecoQueFalhaSoEncerraQuandoHaChamada) {
  // One row per scenario: the probe state, whether the clock is past expiry, and which piece the
  // NF-C-e address lookup lacks.
  struct TCaso {
    const char* Nome;
    bool Offline, Vencido, SemSchemas, SemSecaoNFCe;
  };
  const TCaso casos[] = {
      {"offline, sem pasta de schemas", true, false, true, false},
      {"offline, sem seção NFCe", true, false, false, true},
      {"vencido, sem pasta de schemas", false, true, true, false},
      {"vencido, sem seção NFCe", false, true, false, true},
      {"online, sem seção NFCe", false, false, false, true},
  };
  TSimuladorSefaz sim;
  TPortaLocal fechada(false);
  const TDataHora vence = Vencimento(kPfx);
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // An existing but empty folder stands for a schema folder with no schemas in it.
    const std::filesystem::path vazia = FPasta.Caminho() / "sem-schemas";
    std::filesystem::create_directories(vazia);
    Montar(sim.Url(""), c.Offline ? fechada.Host() : FInternet.Host(),
           c.SemSchemas ? vazia : std::filesystem::path(QUOREL_SOURCE_DIR) / "resources/Schemas",
           c.SemSecaoNFCe);
    // Expired cases sit three days past the expiry date; the others sit one hundred days before
    // it.
    TRelogioFixo relogio(c.Vencido ? vence.Data() + std::chrono::days(3) : vence - std::chrono::days(100));
    const std::size_t antes = sim.Requisicoes().size();
    const TRelatorioVerificacao& r = Rodar({.UF = "SP"});
    const TResultadoEtapa& nfce = Linha(r, TFamiliaStatus::fsNFCe);
    // Online with a valid certificate, the NF-C-e lookup error stops the chain there: the message
    // names the INI section searched, and MDF-e, after NF-C-e, is never reached.
    if (!c.Offline && !c.Vencido) {
      EXPECT_EQ(r.EtapaComErro, TEtapaVerificacao::evNFCe);
      EXPECT_NE(r.Mensagem.find("NFCe_SP_P"), std::string::npos) << r.Mensagem;
      EXPECT_EQ(Linha(r, TFamiliaStatus::fsMDFe).Desfecho, TDesfecho::deAguardando);
      // Nothing else is checked for this case; the request count is not compared because NF-e and
      // CT-e were called before NF-C-e.
      continue;
    }
    EXPECT_TRUE(r.Concluida) << r.Mensagem;
    EXPECT_EQ(r.Mensagem, "Processo Realizado. Verifique Resultados Obtidos!");
    EXPECT_EQ(nfce.Desfecho, TDesfecho::deContingencia);
    EXPECT_EQ(nfce.Texto, "NFCe: Contigência Ativo");
    // Offline runs put every family in contingency; expired ones make the others impossible to
    // verify while NF-C-e stays in contingency.
    const TDesfecho outras = c.Offline ? TDesfecho::deContingencia : TDesfecho::deImpossivelVerificar;
    for (TFamiliaStatus f : {TFamiliaStatus::fsNFe, TFamiliaStatus::fsCTe, TFamiliaStatus::fsMDFe})
      EXPECT_EQ(Linha(r, f).Desfecho, outras) << NomeFamilia(f);
    EXPECT_EQ(sim.Requisicoes().size(), antes);
  }
}

TEST_F(VerificacaoTest, ServicoForaDeOperacaoEmVermelho) {
  // CT-e answers cStat 108 and MDF-e cStat 109; the other services keep answering in operation.
  TSimuladorSefaz sim({.Regras = {"servico=cte cstat=108", "servico=mdfe cstat=109"}});
  Montar(sim.Url(""), FInternet.Host());
  TRelogioFixo relogio(Vencimento(kPfx) - std::chrono::days(100));
  const TRelatorioVerificacao& r = Rodar({.UF = "SP", .Concorrente = true});
  const TResultadoEtapa& cte = Linha(r, TFamiliaStatus::fsCTe);
  EXPECT_EQ(cte.Desfecho, TDesfecho::deFalha);
  EXPECT_EQ(cte.Texto, "CTe: Serviço Paralisado Momentaneamente (curto prazo)");
  EXPECT_EQ(cte.Retorno.cStat, 108);
  // A reply that arrived but says the service is down is diagnosed at the service layer; the row
  // fails, yet the chain completes.
  EXPECT_EQ(cte.Diagnostico.Camada, TCamadaFalha::cfServico);
  EXPECT_EQ(Linha(r, TFamiliaStatus::fsMDFe).Texto, "MDFe:: Serviço Paralisado sem Previsão");
  EXPECT_EQ(Linha(r, TFamiliaStatus::fsNFe).Desfecho, TDesfecho::deSucesso);
  EXPECT_TRUE(r.Concluida);
}

TEST_F(VerificacaoTest, ErroDeTransmissaoEncerraACadeia) {
  for (bool concorrente : {false, true}) {
    SCOPED_TRACE(concorrente ? "concorrente" : "em sequência");
    // Connections for CT-e paths are reset, a transmission error; the simulator is built inside
    // the loop so each mode counts alone.
    TSimuladorSefaz sim({.Regras = {"caminho=/cte/* falha=reset"}});
    Montar(sim.Url(""), FInternet.Host());
    TRelogioFixo relogio(Vencimento(kPfx) - std::chrono::days(100));
    const TRelatorioVerificacao& r = Rodar({.UF = "SP", .Concorrente = concorrente});

    EXPECT_FALSE(r.Concluida);
    // Unlike a service that replies "down", a transmission error ends the whole chain at that
    // family.
    EXPECT_EQ(r.EtapaComErro, TEtapaVerificacao::evCTe);
    EXPECT_TRUE(r.Mensagem.starts_with(
        "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n"))
        << r.Mensagem;
    EXPECT_EQ(FObservado.Fins, 1);
    const TResultadoEtapa& cte = Linha(r, TFamiliaStatus::fsCTe);
    EXPECT_EQ(cte.Desfecho, TDesfecho::deErro);
    // The errored row keeps its in-progress text; the error text sits in TextoErro and equals the
    // report message.
    EXPECT_EQ(cte.Texto, "Verificando Serviço da CTe...");
    EXPECT_EQ(cte.TextoErro, r.Mensagem);
    // The failure happened on the network side, so it is not attributed to the local machine.
    EXPECT_NE(cte.Diagnostico.Camada, TCamadaFalha::cfLocal);
    EXPECT_EQ(Linha(r, TFamiliaStatus::fsNFe).Desfecho, TDesfecho::deSucesso);
    if (concorrente) {
      // The four calls were made at once: the families after CT-e show their answers.
      EXPECT_EQ(Linha(r, TFamiliaStatus::fsNFCe).Texto, "NFCe: Serviço em Operação");
      EXPECT_EQ(Linha(r, TFamiliaStatus::fsMDFe).Texto, "MDFe: Serviço em Operação");
    } else {
      // In sequence the chain stopped at CT-e, so later rows keep their initial waiting state and
      // placeholder text.
      for (TFamiliaStatus f : {TFamiliaStatus::fsNFCe, TFamiliaStatus::fsMDFe}) {
        EXPECT_EQ(Linha(r, f).Desfecho, TDesfecho::deAguardando);
      }
      EXPECT_EQ(Linha(r, TFamiliaStatus::fsNFCe).Texto, "Status da NFCe");
      EXPECT_EQ(Linha(r, TFamiliaStatus::fsMDFe).Texto, "Status da MDFe");
    }
    // Cleared so the next mode's end count starts at zero.
    FObservado = {};
  }
}

// A stop ends the run while CT-e waits on a silent server: the chain ends at once (never at the
// time-out), told once as cancelled, not as an error; the row whose call was cut short decides
// nothing, and the answer that had arrived stays.
TEST_F(VerificacaoTest, UmaParadaEncerraACadeiaSemDecidirOQueFoiInterrompido) {
  for (bool concorrente : {false, true}) {
    SCOPED_TRACE(concorrente ? "concorrente" : "em sequência");
    // The simulator never answers CT-e, so only the stop can end that call.
    TSimuladorSefaz sim({.Regras = {"caminho=/cte/* falha=silencio"}});
    Montar(sim.Url(""), FInternet.Host());
    // With a two-minute time-out, a run that ended only by time-out would show up as a long wait.
    FComponentes->ParaCada([](TZeltDFe& z) { z.Configuracoes().WebServices().SetTimeOut(120000); });
    TRelogioFixo relogio(Vencimento(kPfx) - std::chrono::days(100));
    // Fulfilled once NF-e reports success, telling the test thread the chain got past NF-e.
    std::promise<void> nfe;
    FVerificacao->SetOnLinha([&](const TResultadoEtapa& l) {
      FObservado.Linhas.push_back(l);
      if (l.Etapa == TEtapaVerificacao::evNFe && l.Desfecho == TDesfecho::deSucesso) nfe.set_value();
    });
    std::stop_source parada;
    // The run goes on another thread so this thread can request the stop; it returns a pointer so
    // the report can cross the future.
    auto execucao = std::async(std::launch::async, [&] {
      return &Rodar({.UF = "SP", .Concorrente = concorrente, .Parada = parada.get_token()});
    });
    // NF-e answered and CT-e's request reached the server (all four go at once when concurrent).
    ASSERT_EQ(nfe.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // In sequence NF-e and CT-e have posted, hence 2; concurrently all four default families post
    // at once, hence 4.
    ASSERT_TRUE(sim.EsperarRequisicoes(concorrente ? 4 : 2, std::chrono::seconds(60)));
    parada.request_stop();
    // get waits for the run to end, so the report is read only after the chain has reacted to the
    // stop.
    const TRelatorioVerificacao& r = *execucao.get();

    EXPECT_TRUE(r.Cancelada);
    EXPECT_FALSE(r.Concluida);
    EXPECT_FALSE(r.EtapaComErro);
    EXPECT_EQ(r.Mensagem, "Verificação cancelada.");
    EXPECT_EQ(FObservado.Fins, 1);
    EXPECT_EQ(Linha(r, TFamiliaStatus::fsNFe).Desfecho, TDesfecho::deSucesso);
    const TResultadoEtapa& cte = Linha(r, TFamiliaStatus::fsCTe);
    // The interrupted CT-e row keeps its in-progress state, counts as no call made and carries no
    // diagnosis.
    EXPECT_EQ(cte.Desfecho, TDesfecho::deVerificando);
    EXPECT_FALSE(cte.ChamadaFeita);
    EXPECT_FALSE(cte.Diagnostico.Falhou());
    FObservado = {};
  }
}

// A key the person does not unlock is no call to the SEFAZ: each call ends before its post with the
// prompt's own message alone (never the service's "Inativo ou Inoperante"), the run ends with it, the
// rows say the failure was local and nothing reaches the server.
TEST_F(VerificacaoTest, SenhaNaoInformadaNaoEChamada) {
  // The certificate store lives under XDG_DATA_HOME, so the import lands in this test's folder.
  const teste::TVariavel dados("XDG_DATA_HOME", FPasta.Texto());
  // Importing the PFX gives a serial number; the runs below name the certificate by that serial
  // alone, with no file or password.
  const TItemArmazem item = TArmazemCertificados().ImportarPFX(kPfx, kSenha);
  TSimuladorSefaz sim;
  Montar(sim.Url(""), FInternet.Host());
  // A scripted person whose prompts the components receive instead of a real dialog.
  auto pessoa = std::make_shared<teste::TInteracaoRoteirizada>();
  FComponentes->ParaCada([&](TZeltDFe& z) { z.Configuracoes().Certificados().SetInteracao(pessoa); });
  TRelogioFixo relogio(Vencimento(kPfx) - std::chrono::days(100));
  for (bool concorrente : {false, true}) {
    SCOPED_TRACE(concorrente ? "concorrente" : "em sequência");
    const TRelatorioVerificacao& r =
        FVerificacao->Executar({.NumeroSerie = item.NumeroSerie}, {.UF = "SP", .Concorrente = concorrente});
    EXPECT_FALSE(r.Concluida);
    EXPECT_EQ(r.EtapaComErro, TEtapaVerificacao::evNFe);
    EXPECT_EQ(r.Mensagem, kMsgSenhaNaoInformada);
    for (TFamiliaStatus f : kFamiliasEmOrdem) {
      if (!concorrente && f != TFamiliaStatus::fsNFe) continue;  // in sequence the chain ends at NF-e
      if (!Familia(f).Padrao) continue;                          // not asked by default
      const TResultadoEtapa& l = Linha(r, f);
      EXPECT_EQ(l.Desfecho, TDesfecho::deErro) << NomeFamilia(f);
      EXPECT_EQ(l.TextoErro, kMsgSenhaNaoInformada) << NomeFamilia(f);
      EXPECT_EQ(l.Diagnostico.Camada, TCamadaFalha::cfLocal) << NomeFamilia(f);
      // Zero duration shows the call ended before any post was timed.
      EXPECT_EQ(l.DuracaoMs, 0) << NomeFamilia(f);
    }
  }
  EXPECT_TRUE(sim.Requisicoes().empty());
  // The person was asked, and the first prompt named the imported certificate's serial number.
  ASSERT_FALSE(pessoa->Pedidos().empty());
  EXPECT_EQ(pessoa->Pedidos().front().NumeroSerie, item.NumeroSerie);
}

TEST_F(VerificacaoTest, SemCertificadoParaNoInicio) {
  TSimuladorSefaz sim;
  Montar(sim.Url(""), FInternet.Host());
  // No serial and no file: the run stops before any step and reports the missing certificate.
  const TRelatorioVerificacao& r = FVerificacao->Executar({}, {.UF = "SP"});
  EXPECT_TRUE(r.SemCertificado);
  EXPECT_FALSE(r.Concluida);
  EXPECT_EQ(r.Mensagem,
            "Nenhum Certificado Digital Informado.\r\nInforme o certificado digital para validar.");
  const char* textos[] = {"Status da Internet", "Status do Certificado", "Status da NFe",   "Status do CTe",
                          "Status da NFCe",     "Status da MDFe",        "Status da NFCom", "Status da NF3e",
                          "Status do BPe",      "Status da DCe"};
  // Keeps the expected texts in step with the number of stages.
  static_assert(std::size(textos) == kNumEtapas);
  for (std::size_t i = 0; i < kNumEtapas; ++i) {
    EXPECT_EQ(r.Linhas[i].Texto, textos[i]);
    // The families asked only on request were not asked.
    const auto f = FamiliaDaEtapa(static_cast<TEtapaVerificacao>(i));
    // Non-default families start as not selected; the internet, certificate and default-family
    // rows stay waiting, since nothing ran.
    EXPECT_EQ(r.Linhas[i].Desfecho,
              f && !Familia(*f).Padrao ? TDesfecho::deNaoSelecionada : TDesfecho::deAguardando)
        << textos[i];
  }
  EXPECT_EQ(FObservado.Fins, 1);
  EXPECT_TRUE(sim.Requisicoes().empty());
}

TEST_F(VerificacaoTest, NFCeNaoAtendidaNaUF) {
  TSimuladorSefaz sim;
  TPortaLocal fechada(false);
  TRelogioFixo relogio(Vencimento(kPfx) - std::chrono::days(100));
  // The online probe goes first, then the closed port; both runs share one simulator.
  for (const std::string& sonda : {FInternet.Host(), fechada.Host()}) {
    Montar(sim.Url(""), sonda);
    // The simulator's INI has no NF-C-e service for MG, so that row reports the state as not
    // served.
    const TRelatorioVerificacao& r = Rodar({.UF = "MG"});
    const TResultadoEtapa& nfce = Linha(r, TFamiliaStatus::fsNFCe);
    EXPECT_EQ(nfce.Desfecho, TDesfecho::deNaoAtendida);
    EXPECT_EQ(nfce.Texto, "NFCe: Estado MG não atendida.");
    EXPECT_TRUE(r.Concluida);
  }
  // Online, the other three families were asked for MG; offline, nothing was sent.
  EXPECT_EQ(sim.Requisicoes().size(), 3u);
}

// Each layer a failed call can be diagnosed at, produced on loopback.
TEST_F(VerificacaoTest, DiagnosticoDaCamadaQueFalhou) {
  // All the cases share this clock except the last, which sets its own inside the expired
  // certificate's validity.
  TRelogioFixo relogio(Vencimento(kPfx) - std::chrono::days(100));
  const TOpcoesVerificacao soNFe{.UF = "SP",
                                 .Familias = TConjuntoFamilias::Nenhuma().Incluir(TFamiliaStatus::fsNFe)};
  {
    TPortaLocal fechada(false);
    // The URL root points at a closed loopback port, so the connection fails at TCP.
    Montar("https://" + fechada.Host(), FInternet.Host());
    const TResultadoEtapa& l = Linha(Rodar(soNFe), TFamiliaStatus::fsNFe);
    EXPECT_EQ(l.Desfecho, TDesfecho::deErro);
    EXPECT_EQ(l.Diagnostico.Camada, TCamadaFalha::cfConexaoTCP) << l.Diagnostico.Texto;
  }
  {
    // Every request gets HTTP 404 with an HTML body, diagnosed at the HTTP layer along with the
    // status code.
    TSimuladorSefaz sim({.Regras = {"http=404 falha=html"}});
    Montar(sim.Url(""), FInternet.Host());
    const TResultadoEtapa& l = Linha(Rodar(soNFe), TFamiliaStatus::fsNFe);
    EXPECT_EQ(l.Desfecho, TDesfecho::deErro);
    EXPECT_EQ(l.Diagnostico.Camada, TCamadaFalha::cfHTTP) << l.Diagnostico.Texto;
    EXPECT_EQ(l.Diagnostico.CodigoHTTP, 404);
  }
  {
    // The server answers with a SOAP fault instead of a status reply.
    TSimuladorSefaz sim({.Regras = {"falha=soap"}});
    Montar(sim.Url(""), FInternet.Host());
    const TRelatorioVerificacao& r = Rodar(soNFe);
    const TResultadoEtapa& l = Linha(r, TFamiliaStatus::fsNFe);
    // A SOAP fault is a reply: the row fails in red and the chain goes on.
    EXPECT_EQ(l.Desfecho, TDesfecho::deFalha);
    EXPECT_EQ(l.Diagnostico.Camada, TCamadaFalha::cfSOAP) << l.Diagnostico.Texto;
    EXPECT_EQ(l.Texto, "NFe: " + l.Diagnostico.Texto);
    EXPECT_TRUE(r.Concluida);
  }
  {
    // The simulator fails the TLS handshake, diagnosed at that layer.
    TSimuladorSefaz sim({.Regras = {"falha=tls"}});
    Montar(sim.Url(""), FInternet.Host());
    const TResultadoEtapa& l = Linha(Rodar(soNFe), TFamiliaStatus::fsNFe);
    EXPECT_EQ(l.Diagnostico.Camada, TCamadaFalha::cfHandshakeTLS) << l.Diagnostico.Texto;
  }
  {
    // The expired certificate, taken as valid by a clock set inside its validity, is refused by
    // the server in the handshake.
    TSimuladorSefaz sim({.TlsMax = "1.2"});
    Montar(sim.Url(""), FInternet.Host());
    TRelogioFixo antigo(TDataHora::De(2023, 6, 1, 12));
    // The expired PFX replaces the client one; the failure must be flagged as the server refusing
    // the certificate.
    const TResultadoEtapa& l = Linha(Rodar(soNFe, kPfxVencido), TFamiliaStatus::fsNFe);
    EXPECT_EQ(l.Desfecho, TDesfecho::deErro);
    EXPECT_EQ(l.Diagnostico.Camada, TCamadaFalha::cfHandshakeTLS) << l.Diagnostico.Texto;
    EXPECT_TRUE(l.Diagnostico.CertificadoRecusado) << l.Diagnostico.Texto;
  }
}

}  // namespace
}  // namespace quorel
