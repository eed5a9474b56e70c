// End to end: the components as the program builds them, with the test PKI's A1 certificate and the
// CAPICOM-with-SOAP back end, over HTTPS with the certificate as TLS client certificate, against the
// local SEFAZ simulator. The service table comes from an IniServicos file pointing at the simulator.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "dfe/TConfiguracoes.h"
#include "tests/dfe/ComponentesTeste.h"
#include "tests/support/PKI.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SimuladorSefaz.h"
#include "xml/Excecoes.h"

namespace quorel::teste {
namespace {

using ::testing::HasSubstr;
using ::testing::SizeIs;

const std::string kMsgErro =
    "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";

// Every status key of the sections the cases use points at a path of its own on the simulator.
std::string TabelaDoSimulador(const TSimuladorSefaz& sim) {
  return "[NFe_SP_P]\n"
         "NfeStatusServico_3.10=" +
         sim.Url("/nfe310/NfeStatusServico2.asmx") +
         "\n"
         "NfeStatusServico_4.00=" +
         sim.Url("/nfe400/NFeStatusServico4.asmx") +
         "\n"
         "[NFe_BA_P]\n"
         "NfeStatusServico_3.10=" +
         sim.Url("/ba310/NfeStatusServico.asmx") +
         "\n"
         "[NFCe_SP_P]\n"
         "NfeStatusServico_4.00=" +
         sim.Url("/nfce400/NFeStatusServico4.asmx") +
         "\n"
         "[CTe_SP_P]\n"
         "CTeStatusServico_3.00=" +
         sim.Url("/cte300/CteStatusServico.asmx") +
         "\n"
         "CTeStatusServico_4.00=" +
         sim.Url("/cte400/CTeStatusServicoV4.asmx") +
         "\n"
         "[MDFe_SP_P]\n"
         "Usar=MDFe_SVRS_P\n"
         "[MDFe_SVRS_P]\n"
         "MDFeStatusServico_3.00=" +
         sim.Url("/mdfe300/MDFeStatusServico.asmx") + "\n";
}

class StatusServicoSimuladorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Internet settings and certificate store of the test's own; dates read in São Paulo time.
    setenv("XDG_CONFIG_HOME", (pasta.Caminho() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pasta.Caminho() / "dados").c_str(), 1);
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
  }

  // A component with the A1 certificate of the PKI and the real back end, saving into its own folder.
  // Mais: more of the table, after the sections above.
  TComponenteTeste Criar(const TSimuladorSefaz& sim, TFamilia familia, std::string versao,
                         std::string uf = "SP", const std::string& pfx = "client-aes.pfx",
                         const std::string& mais = {}) {
    const auto ini = pasta.Caminho() / "servicos.ini";
    std::ofstream(ini) << TabelaDoSimulador(sim) << mais;
    TAjustes a;
    a.Versao = std::move(versao);
    a.UF = std::move(uf);
    a.IniServicos = ini.string();
    a.PastaSalvar = (pasta.Caminho() / "Logs" / NomeFamilia(familia)).string();
    a.SefazEmMemoria = false;
    TComponenteTeste c = CriarComponente(familia, a);
    TCertificadosConf& cert = c.Componente->Configuracoes().Certificados();
    cert.SetArquivoPFX(PKI(pfx));
    cert.SetSenha("senha123");
    return c;
  }

  std::vector<std::string> Salvos(TFamilia f) const {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(pasta.Caminho() / "Logs" / NomeFamilia(f)))
      r.push_back(e.path().filename().string());
    return r;
  }

  TPastaTemporaria pasta;
};

struct CasoLeiaute {
  const char* nome;
  TFamilia familia;
  const char* versao;
  const char* uf;
  const char* caminho;  // where the request must arrive
  bool estrito;         // the simulator checks the action and body namespace against the official ones
};

// NF-e 3.10 sends the action this system has always sent for it (the service namespace alone), which
// is not the official operation name: those cases run without the strict check.
const CasoLeiaute kLeiautes[] = {
    {"NFe400", TFamilia::NFe, "4.00", "SP", "/nfe400/NFeStatusServico4.asmx", true},
    {"NFe310", TFamilia::NFe, "3.10", "SP", "/nfe310/NfeStatusServico2.asmx", false},
    {"NFe310_BA", TFamilia::NFe, "3.10", "BA", "/ba310/NfeStatusServico.asmx", false},
    {"NFCe400", TFamilia::NFCe, "4.00", "SP", "/nfce400/NFeStatusServico4.asmx", true},
    {"CTe400", TFamilia::CTe, "4.00", "SP", "/cte400/CTeStatusServicoV4.asmx", true},
    {"CTe300", TFamilia::CTe, "3.00", "SP", "/cte300/CteStatusServico.asmx", true},
    {"MDFe300", TFamilia::MDFe, "3.00", "SP", "/mdfe300/MDFeStatusServico.asmx", true},
};

class LeiauteSimuladorTest : public StatusServicoSimuladorTest,
                             public ::testing::WithParamInterface<CasoLeiaute> {};

TEST_P(LeiauteSimuladorTest, ServicoEmOperacaoPeloCaminhoTodo) {
  const CasoLeiaute& caso = GetParam();
  TSimuladorSefaz sim({.Estrito = caso.estrito});
  TComponenteTeste c = Criar(sim, caso.familia, caso.versao, caso.uf);

  ASSERT_TRUE(c.Servico->Executar()) << c.Servico->RetornoWS();

  EXPECT_EQ(c.Campos->cStat(), 107);
  EXPECT_EQ(c.Campos->versao(), caso.versao);
  EXPECT_EQ(c.Campos->tpAmb(), TdoxTipoAmbiente::taProducao);
  EXPECT_EQ(c.Campos->cUF(), caso.uf == std::string("BA") ? 29 : 35);
  EXPECT_FALSE(c.Campos->xMotivo().empty());
  EXPECT_FALSE(c.Campos->dhRecbto().Vazia());
  const auto pedidos = sim.Requisicoes();
  ASSERT_THAT(pedidos, SizeIs(1));
  EXPECT_EQ(pedidos[0].Caminho, caso.caminho);
  EXPECT_EQ(pedidos[0].Corpo, c.Servico->EnvelopeSoap());
  EXPECT_THAT(pedidos[0].Cabecalho("Content-Type"), HasSubstr("action=\"" + c.Servico->SoapAction() + "\""));
  EXPECT_THAT(pedidos[0].SujeitoCliente, HasSubstr("CN=EMPRESA MODELO LTDA:12345678000195"));
  EXPECT_THAT(Salvos(caso.familia), SizeIs(2));
}

INSTANTIATE_TEST_SUITE_P(Leiautes, LeiauteSimuladorTest, ::testing::ValuesIn(kLeiautes),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(StatusServicoSimuladorTest, ServicoParadoVoltaFalsoComOMotivo) {
  TSimuladorSefaz sim({.Regras = {"servico=cte cstat=109 xobs=\"Manutenção programada\" tmed=4"}});
  TComponenteTeste c = Criar(sim, TFamilia::CTe, "4.00");
  c.Componente->Configuracoes().WebServices().SetAjustaAguardaConsultaRet(true);

  EXPECT_FALSE(c.Servico->Executar());

  EXPECT_EQ(c.Campos->cStat(), 109);
  EXPECT_EQ(c.Servico->Msg(), c.Campos->xMotivo() + "\r\nManutenção programada");
  EXPECT_EQ(c.Componente->Configuracoes().WebServices().AguardarConsultaRet(), 4000u);
}

TEST_F(StatusServicoSimuladorTest, FalhaSoapDoServidorVoltaFalsoSemExcecao) {
  TSimuladorSefaz sim({.Regras = {"falha=soap"}});
  TComponenteTeste c = Criar(sim, TFamilia::NFe, "4.00");
  EXPECT_FALSE(c.Servico->Executar());
  EXPECT_EQ(c.Campos->cStat(), 0);
  EXPECT_THAT(c.Servico->RetornoWS(), HasSubstr("Fault"));
  EXPECT_THAT(Salvos(TFamilia::NFe), SizeIs(2));
}

struct CasoFalha {
  const char* nome;
  const char* regra;
  const char* textoDoTransporte;  // a part of the transport's own message
  std::size_t salvos;             // the request, and the error page when one came
};

const CasoFalha kFalhas[] = {
    {"Http404", "http=404", "(404) - '", 2},
    {"PaginaHTML", "falha=html", "Received content of invalid Content-Type setting: text/html", 2},
    {"ConexaoDerrubada", "falha=reset", "", 1},
};

class FalhaSimuladorTest : public StatusServicoSimuladorTest,
                           public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhaSimuladorTest, FalhaDeTransmissaoLevaOPrefixoEOTextoDoTransporte) {
  TSimuladorSefaz sim({.Regras = {GetParam().regra}});
  TComponenteTeste c = Criar(sim, TFamilia::MDFe, "3.00");
  try {
    c.Servico->Executar();
    FAIL() << "sem exceção";
  } catch (const EZeltDFeException& e) {
    const std::string msg = e.what();
    EXPECT_TRUE(msg.starts_with(kMsgErro + "\r\n")) << msg;
    EXPECT_GT(msg.size(), kMsgErro.size() + 2) << "the transport's message is missing";
    EXPECT_THAT(msg, HasSubstr(GetParam().textoDoTransporte));
  }
  EXPECT_THAT(Salvos(TFamilia::MDFe), SizeIs(GetParam().salvos));
}

INSTANTIATE_TEST_SUITE_P(Falhas, FalhaSimuladorTest, ::testing::ValuesIn(kFalhas),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(StatusServicoSimuladorTest, RetentaPeloEventoDeTransmissao) {
  TSimuladorSefaz sim({.Regras = {"n=1-2 http=503"}});
  TComponenteTeste c = Criar(sim, TFamilia::NFe, "4.00");
  std::vector<int> codigos;
  c.Componente->SetOnTransmitError(
      [&](int http, int, const std::string&, const std::string&, const std::string&, bool& retentar, bool&) {
        codigos.push_back(http);
        retentar = true;
      });

  EXPECT_TRUE(c.Servico->Executar());
  EXPECT_THAT(codigos, ::testing::ElementsAre(503, 503));
  EXPECT_THAT(sim.Requisicoes(), SizeIs(3));
}

TEST_F(StatusServicoSimuladorTest, CertificadoVencidoNaoChegaAoServidor) {
  // Picked from the user's store by serial number, as the window does.
  const auto loja = pasta.Caminho() / "dados" / "quorel" / "certificados";
  std::filesystem::create_directories(loja);
  std::filesystem::copy_file(PKI("expired.pfx"), loja / "expired.pfx");
  std::filesystem::copy_file(PKI("expired.crt"), loja / "expired.crt");
  TSimuladorSefaz sim;
  TComponenteTeste c = Criar(sim, TFamilia::NFe, "4.00");
  TCertificadosConf& cert = c.Componente->Configuracoes().Certificados();
  cert.SetArquivoPFX("");
  cert.SetNumeroSerie("0E0E0E01");
  try {
    c.Servico->Executar();
    FAIL() << "sem exceção";
  } catch (const EZeltDFeException& e) {
    EXPECT_EQ(std::string(e.what()), kMsgErro + "\r\nData de Validade do Certificado já expirou: 31/12/2023");
  }
  EXPECT_THAT(sim.Requisicoes(), SizeIs(0));
}

// The families asked for their status only, against the simulator in strict mode, which takes exactly
// the variants the reference documents for each: every documented one the address table can ask for
// passes, and an undocumented one (a wrong letter case, a header or body element the family does not
// use) is refused as an authoriser refuses it; cUF against the schema is answered 215.
TEST_F(StatusServicoSimuladorTest, SoVariantesDocumentadasPassamNoModoEstrito) {
  struct Caso {
    const char* nome;
    TFamilia familia;
    const char* chaves;  // beside the URL
    bool aceita;
    const char* recusa;  // accepted: empty; refused: a part of the fault, or the cStat answered
  };
  const Caso casos[] = {
      {"NFComWsdl", TFamilia::NFCom, "", true, ""},
      {"NFComComoNoMOC", TFamilia::NFCom,
       "Namespace.NFComStatusServico_1.00=http://www.portalfiscal.inf.br/NFCom/wsdl/NFComStatusServico\n"
       "Corpo.NFComStatusServico_1.00=NFComDadosMsg\n",
       true, ""},
      {"NFComAcaoSoNamespace", TFamilia::NFCom, "Acao.NFComStatusServico_1.00=namespace\n", true, ""},
      {"NFComCabecalhoVazio", TFamilia::NFCom, "Cabecalho.NFComStatusServico_1.00=vazio\n", false,
       "SOAP header 'vazio' was not understood."},
      {"NFComComCUF", TFamilia::NFCom, "cUF.NFComStatusServico_1.00=sim\n", false, "<cStat>215</cStat>"},
      {"NF3eMinuscula", TFamilia::NF3e, "", true, ""},
      {"NF3eMaiuscula", TFamilia::NF3e, "Operacao.NF3eStatusServico_1.00=NF3eStatusServicoNF\n", true, ""},
      {"NF3eCabecalhoVazio", TFamilia::NF3e, "Cabecalho.NF3eStatusServico_1.00=vazio\n", true, ""},
      {"NF3eCaixaErrada", TFamilia::NF3e, "Operacao.NF3eStatusServico_1.00=Nf3eStatusServicoNF\n", false,
       "The action 'http://www.portalfiscal.inf.br/nf3e/wsdl/NF3eStatusServico/Nf3eStatusServicoNF' was not "
       "recognized."},
      {"NF3eSoNamespace", TFamilia::NF3e, "Acao.NF3eStatusServico_1.00=namespace\n", false,
       "was not recognized"},
      {"NF3eCorpoMaiusculo", TFamilia::NF3e, "Corpo.NF3eStatusServico_1.00=NF3eDadosMsg\n", false,
       "the element 'NF3eDadosMsg'"},
      {"BPeAtual", TFamilia::BPe, "", true, ""},
      {"BPeAntiga", TFamilia::BPe, "Operacao.BPeStatusServico_1.00=BPeStatusServicoBP\n", true, ""},
      {"BPeCabecMsgSoNamespace", TFamilia::BPe,
       "Cabecalho.BPeStatusServico_1.00=bpeCabecMsg\nAcao.BPeStatusServico_1.00=namespace\n", true, ""},
      {"BPeCaixaErrada", TFamilia::BPe, "Operacao.BPeStatusServico_1.00=bpeStatusServicoBp\n", false,
       "was not recognized"},
      {"BPeCabecalhoVazio", TFamilia::BPe, "Cabecalho.BPeStatusServico_1.00=vazio\n", false,
       "SOAP header 'vazio'"},
      {"DCeCabecalhoVazio", TFamilia::DCe, "Cabecalho.DCeStatusServico_1.00=vazio\n", true, ""},
      {"DCeCabecMsg", TFamilia::DCe, "Cabecalho.DCeStatusServico_1.00=dceCabecMsg\n", true, ""},
      {"DCeSemCabecalho", TFamilia::DCe, "", false, "SOAP header '(nenhum)'"},
      {"DCeSemCUF", TFamilia::DCe, "Cabecalho.DCeStatusServico_1.00=vazio\ncUF.DCeStatusServico_1.00=nao\n",
       false, "<cStat>215</cStat>"},
  };
  TSimuladorSefaz sim({.Estrito = true});
  std::size_t pedidos = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string f = NomeFamilia(c.familia);
    const std::string secao = "[" + f + "_SP_P]\n" + f +
                              "StatusServico_1.00=" + sim.Url("/" + f + "/" + f + "StatusServico") + "\n" +
                              c.chaves;
    TComponenteTeste t = Criar(sim, c.familia, "1.00", "SP", "client-aes.pfx", secao);
    EXPECT_EQ(t.Servico->Executar(), c.aceita) << t.Servico->RetornoWS();
    EXPECT_EQ(sim.Requisicoes().size(), ++pedidos);
    if (c.aceita) {
      EXPECT_EQ(t.Campos->cStat(), 107);
      EXPECT_EQ(t.Campos->versao(), "1.00");
    } else {
      EXPECT_THAT(t.Servico->RetornoWS(), HasSubstr(c.recusa));
    }
  }
}

TEST_F(StatusServicoSimuladorTest, AsQuatroFamiliasAoMesmoTempo) {
  TSimuladorSefaz sim({.Estrito = true});
  std::vector<TComponenteTeste> cs;
  cs.push_back(Criar(sim, TFamilia::NFe, "4.00"));
  cs.push_back(Criar(sim, TFamilia::CTe, "4.00"));
  cs.push_back(Criar(sim, TFamilia::NFCe, "4.00"));
  cs.push_back(Criar(sim, TFamilia::MDFe, "3.00"));
  bool certos[4] = {};
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { certos[i] = cs[i].Servico->Executar(); });
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(certos[i]) << i << ": " << cs[i].Servico->RetornoWS();
  EXPECT_THAT(sim.Requisicoes(), SizeIs(4));
}

}  // namespace
}  // namespace quorel::teste
