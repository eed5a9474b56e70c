// The whole road of a status call through the real components, configuration, address table,
// writer, facade and reader; only the transport is replaced by the in-memory SEFAZ.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "dfe/TZeltCTe.h"
#include "dfe/TZeltMDFe.h"
#include "dfe/TZeltNFe.h"
#include "dfe/status/TNFeStatusServico.h"
#include "status/cte/TRetConsStatServ.h"
#include "status/mdfe/TRetConsStatServ.h"
#include "status/nfe/TRetConsStatServ.h"
#include "tests/dfe/ComponentesTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/DataHora.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel::teste {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives a status-service call for NF-e, NFC-e, CT-e and MDF-e components from CriarComponente
// against an in-memory server (c.Sefaz). That server records every send in Envios and answers from
// queued Respostas, then from its default reply Padrao. The StatusServicoTest fixture gives each
// test its own service table, a Logs folder, a separate output folder, a fixed clock and a log
// hook that gathers lines under a mutex. Parameterised suites cover the wire envelope per layout,
// the names of saved files, the failure paths, reply parsing and the receipt-time correction.
// Threaded tests check that calls made in the same second never overwrite each other's files.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kEnvelope =
    "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">";
// Prefix of every exchange error. The tests expect the exception text, or the logged "ERRO: "
// line, to be this text, then "\r\n", then the transport's own text.
const std::string kMsgErro =
    "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
// Fixed instant 2024-03-05 10:20:30. It gives every saved file in these tests the name prefix
// "20240305102030".
const TDataHora kAgora = TDataHora::De(2024, 3, 5, 10, 20, 30);

// A test folder with its own copy of the service table, a fixed clock, and the log lines.
class StatusServicoTest : public ::testing::Test {
 protected:
  // Writes the test service table into the fixture's own folder, so the components' URL lookups
  // read kTabelaServicosTeste and not any installed table.
  StatusServicoTest() {
    std::ofstream(pasta.Caminho() / "servicos.ini") << kTabelaServicosTeste;
    std::filesystem::create_directory(pasta.Caminho() / "Logs");
  }

  // Settings that point at this fixture's table and output folder. Only the layout version and UF
  // vary; UF defaults to SP.
  TAjustes Ajustes(std::string versao, std::string uf = "SP") {
    TAjustes a;
    a.Versao = std::move(versao);
    a.UF = std::move(uf);
    a.PastaSalvar = saida.Texto();
    a.IniServicos = (pasta.Caminho() / "servicos.ini").string();
    return a;
  }

  // Builds a component and installs the log hook. Tests that must see an exception with no handler
  // present call CriarComponente directly and skip this.
  TComponenteTeste Criar(TFamilia f, std::string versao, std::string uf = "SP") {
    TComponenteTeste c = CriarComponente(f, Ajustes(std::move(versao), std::move(uf)));
    // The lambda captures this, so the component must not outlive the fixture. The handler reads
    // tratarLogs at each log call, so a test can flip tratarLogs after creation and the next call
    // sees the new value.
    c.Componente->SetOnGerarLog([this](const std::string& linha, bool& tratado) {
      // Components may log from several threads at once.
      const std::lock_guard<std::mutex> trava(travaLogs);
      logs.push_back(linha);
      // A handled log changes the call's outcome. In the tests, a failing call then returns false
      // instead of throwing, and the reply text is not shown through OnExibirMensagem.
      tratado = tratarLogs;
    });
    return c;
  }

  // Guards logs, because the threaded tests log from several components at once.
  std::mutex travaLogs;
  // Holds servicos.ini and Logs; kept apart from saida, so the output folder holds only the files
  // a call saves.
  TPastaTemporaria pasta;
  TPastaTemporaria saida;
  // Tests move it with Definir. The expected file names and the receipt-time cases depend on the
  // time it holds when the call runs.
  TRelogioFixo relogio{kAgora};
  // Log lines in the order the hook received them, "Inicio <class>" first.
  std::vector<std::string> logs;
  bool tratarLogs = false;
};

// ---------------------------------------------------------------------------------------------
// The request on the wire, per family and layout.

struct CasoEnvelope {
  // Test instance name, used by the name generator of the suite.
  const char* nome;
  TFamilia familia;
  const char* versao;
  const char* uf;
  // Expected target URL, taken from the test service table for this family, layout and UF.
  const char* url;
  // Expected SOAPAction. For the 4.00 layouts and the BA 3.10 layout it is the namespace plus the
  // operation name.
  const char* soapAction;
  std::string envelope;  // without the XML declaration
};

// Body and header namespaces. The NF-e 4.00 cases, BA included, share kNFe400; the BA 3.10 case
// uses kNFeBA instead of kNFe310.
const std::string kNFe310 = "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2";
const std::string kNFe400 = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4";
const std::string kNFeBA = "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico";
const std::string kCTe300 = "http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico";
const std::string kCTe400 = "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4";
const std::string kMDFe = "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico";

// The 3.10 and 3.00 layouts carry a SOAP header with cUF and versaoDados; the 4.00 layouts send
// only a body. The CT-e 3.00 and MDF-e 3.00 bodies have no cUF, while CT-e 4.00 has one. Each cUF
// matches the case's uf (MA 21, SP 35, BA 29). NFCe310_BA and NFe310_BA share a UF but go to
// different hosts.
const CasoEnvelope kCasosEnvelope[] = {
    {"NFe310_MA", TFamilia::NFe, "3.10", "MA",
     "https://www.sefazvirtual.fazenda.gov.br/NfeStatusServico2/NfeStatusServico2.asmx",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2",
     kEnvelope + "<soap12:Header><nfeCabecMsg xmlns=\"" + kNFe310 +
         "\"><cUF>21</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg></"
         "soap12:Header><soap12:Body><nfeDadosMsg "
         "xmlns=\"" +
         kNFe310 +
         "\"><consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "versao=\"3.10\"><tpAmb>1</tpAmb><cUF>21</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></"
         "soap12:Body></soap12:Envelope>"},
    {"NFe400_SP", TFamilia::NFe, "4.00", "SP", "https://nfe.fazenda.sp.gov.br/ws/nfestatusservico4.asmx",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF",
     kEnvelope + "<soap12:Body><nfeDadosMsg xmlns=\"" + kNFe400 +
         "\"><consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "versao=\"4.00\"><tpAmb>1</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></"
         "soap12:Body></soap12:Envelope>"},
    {"NFe310_BA", TFamilia::NFe, "3.10", "BA",
     "https://nfe.sefaz.ba.gov.br/webservices/NfeStatusServico/NfeStatusServico.asmx",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico/NfeStatusServicoNF",
     kEnvelope + "<soap12:Header><nfeCabecMsg xmlns=\"" + kNFeBA +
         "\"><cUF>29</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg></"
         "soap12:Header><soap12:Body><nfeDadosMsg "
         "xmlns=\"" +
         kNFeBA +
         "\"><consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "versao=\"3.10\"><tpAmb>1</tpAmb><cUF>29</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></"
         "soap12:Body></soap12:Envelope>"},
    {"NFe400_BA", TFamilia::NFe, "4.00", "BA",
     "https://nfe.sefaz.ba.gov.br/webservices/NFeStatusServico4/NFeStatusServico4.asmx",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF",
     kEnvelope + "<soap12:Body><nfeDadosMsg xmlns=\"" + kNFe400 +
         "\"><consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "versao=\"4.00\"><tpAmb>1</tpAmb><cUF>29</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></"
         "soap12:Body></soap12:Envelope>"},
    {"NFCe310_BA", TFamilia::NFCe, "3.10", "BA",
     "https://nfce.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico2.asmx",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2",
     kEnvelope + "<soap12:Header><nfeCabecMsg xmlns=\"" + kNFe310 +
         "\"><cUF>29</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg></"
         "soap12:Header><soap12:Body><nfeDadosMsg "
         "xmlns=\"" +
         kNFe310 +
         "\"><consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "versao=\"3.10\"><tpAmb>1</tpAmb><cUF>29</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></"
         "soap12:Body></soap12:Envelope>"},
    {"CTe300_SP", TFamilia::CTe, "3.00", "SP",
     "https://nfe.fazenda.sp.gov.br/cteWEB/services/CteStatusServico.asmx",
     "http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico/cteStatusServicoCT",
     kEnvelope + "<soap12:Header><cteCabecMsg xmlns=\"" + kCTe300 +
         "\"><cUF>35</cUF><versaoDados>3.00</versaoDados></cteCabecMsg></"
         "soap12:Header><soap12:Body><cteDadosMsg "
         "xmlns=\"" +
         kCTe300 +
         "\"><consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" "
         "versao=\"3.00\"><tpAmb>1</tpAmb><xServ>STATUS</xServ></consStatServCte></cteDadosMsg></"
         "soap12:Body></"
         "soap12:Envelope>"},
    {"CTe400_SP", TFamilia::CTe, "4.00", "SP",
     "https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx",
     "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT",
     kEnvelope + "<soap12:Body><cteDadosMsg xmlns=\"" + kCTe400 +
         "\"><consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
         "versao=\"4.00\"><tpAmb>1</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe></"
         "cteDadosMsg></"
         "soap12:Body></soap12:Envelope>"},
    {"MDFe300_MA", TFamilia::MDFe, "3.00", "MA",
     "https://mdfe.svrs.rs.gov.br/ws/MDFeStatusServico/MDFeStatusServico.asmx",
     "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico/mdfeStatusServicoMDF",
     kEnvelope + "<soap12:Header><mdfeCabecMsg xmlns=\"" + kMDFe +
         "\"><cUF>21</cUF><versaoDados>3.00</versaoDados></mdfeCabecMsg></"
         "soap12:Header><soap12:Body><mdfeDadosMsg "
         "xmlns=\"" +
         kMDFe +
         "\"><consStatServMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" "
         "versao=\"3.00\"><tpAmb>1</tpAmb><xServ>STATUS</xServ></consStatServMDFe></mdfeDadosMsg></"
         "soap12:Body></"
         "soap12:Envelope>"},
};

// Fixture plus one CasoEnvelope per instance.
class EnvelopeTest : public StatusServicoTest, public ::testing::WithParamInterface<CasoEnvelope> {};

// Exactly one send with the default reply. The reply's cStat 107 is read back and its version
// equals the service version, so the default reply echoes the requested layout.
TEST_P(EnvelopeTest, EnviaOEnvelopeDoLeiauteEReconheceARespostaDele) {
  const CasoEnvelope& caso = GetParam();
  TComponenteTeste c = Criar(caso.familia, caso.versao, caso.uf);

  EXPECT_TRUE(c.Servico->Executar());

  ASSERT_EQ(c.Sefaz->Envios.size(), 1u);
  const TEnvio& envio = c.Sefaz->Envios[0];
  // Exact string match: any change in whitespace, attribute order or namespace prefix fails here.
  // The sent content is the declaration followed by the envelope.
  EXPECT_EQ(envio.ConteudoXML, kDecl + caso.envelope);
  EXPECT_EQ(envio.URL, caso.url);
  EXPECT_EQ(envio.SoapAction, caso.soapAction);
  EXPECT_EQ(envio.MimeType, "");
  EXPECT_EQ(c.Servico->VersaoServico(), caso.versao);
  EXPECT_EQ(c.Campos->cStat(), 107);
  EXPECT_EQ(c.Campos->versao(), c.Servico->VersaoServico());
}

// Names each instance after caso.nome, e.g. EnvelopeTest/NFe310_MA.
INSTANTIATE_TEST_SUITE_P(Leiautes, EnvelopeTest, ::testing::ValuesIn(kCasosEnvelope),
                         [](const auto& info) { return std::string(info.param.nome); });

// The envelope is built from the configuration at each call, not cached. Changing VersaoDF on the
// live component switches the next call from a body-only envelope to one with an nfeCabecMsg
// header.
TEST_F(StatusServicoTest, CabecalhoSoapSegueAVersaoDeCadaChamada) {
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  // The cast is valid only because this component was created for the NF-e family.
  auto& geral = static_cast<TZeltNFe&>(*c.Componente).Configuracoes().Geral();
  ASSERT_TRUE(c.Servico->Executar());
  EXPECT_EQ(c.Servico->EnvelopeSoap().find("Header"), std::string::npos);

  geral.SetVersaoDF(TdoxVersaoDF::ve310);
  ASSERT_TRUE(c.Servico->Executar());
  EXPECT_NE(c.Servico->EnvelopeSoap().find("<soap12:Header><nfeCabecMsg"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Saved files.

struct CasoSalvar {
  // Turns on saving of the documents, named -ped-sta.xml for the request and -sta.xml for the
  // reply.
  bool geral;
  // Turns on saving of the SOAP envelopes, the same names with -soap before the extension.
  bool webServices;
  // Expected names in the order ArquivosDe gives them; "-ped-sta-soap.xml" comes before
  // "-ped-sta.xml" because '-' sorts before '.'.
  std::vector<std::string> arquivos;
};

class SalvarTest : public StatusServicoTest, public ::testing::WithParamInterface<CasoSalvar> {};

// The clock moves on during the post; the reply still takes the request's name, so the pair reads
// as one call.
TEST_P(SalvarTest, RespostaLevaONomeDoPedido) {
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  c.Componente->Configuracoes().Geral().SetSalvar(GetParam().geral);
  c.Componente->Configuracoes().WebServices().SetSalvar(GetParam().webServices);
  // Moves the clock one second on while the request is in flight. All expected names still carry
  // 102030, so the reply is named from the request's time and not from the time it arrived.
  c.Sefaz->AoEnviar = [this](const TEnvio&) { relogio.Definir(kAgora + std::chrono::seconds(1)); };

  ASSERT_TRUE(c.Servico->Executar());

  EXPECT_EQ(ArquivosDe(saida), GetParam().arquivos);
}

// All four switch combinations. Other tests expect document files without calling SetSalvar, so
// document saving is on by default and {false, false} is the one case that turns it off.
INSTANTIATE_TEST_SUITE_P(
    Chaves, SalvarTest,
    ::testing::Values(CasoSalvar{true, false, {"20240305102030-ped-sta.xml", "20240305102030-sta.xml"}},
                      CasoSalvar{false, false, {}},
                      CasoSalvar{
                          false, true, {"20240305102030-ped-sta-soap.xml", "20240305102030-sta-soap.xml"}},
                      CasoSalvar{true,
                                 true,
                                 {"20240305102030-ped-sta-soap.xml", "20240305102030-ped-sta.xml",
                                  "20240305102030-sta-soap.xml", "20240305102030-sta.xml"}}));

// Calls in the same second, one after another and on several threads into one folder (the panorama's
// case), each keep their own request and reply: nothing is replaced and every pair holds one call.
TEST_F(StatusServicoTest, ChamadasNoMesmoSegundoNaoSobrescrevemEFicamPareadas) {
  // Each entry is a family, layout and UF that no other entry shares, so the chamada key below
  // maps every saved pair to exactly one caller.
  struct Chamador {
    TFamilia familia;
    const char* versao;
    const char* uf;
  };
  const Chamador chamadores[] = {{TFamilia::NFe, "4.00", "SP"},  {TFamilia::NFe, "4.00", "BA"},
                                 {TFamilia::NFe, "3.10", "SC"},  {TFamilia::CTe, "3.00", "SP"},
                                 {TFamilia::MDFe, "3.00", "MA"}, {TFamilia::MDFe, "3.00", "SP"}};
  // Calls per caller; all of them land in the same second on the fixed clock.
  constexpr int kChamadas = 5;
  std::vector<TComponenteTeste> comps;
  for (const Chamador& c : chamadores) {
    comps.push_back(Criar(c.familia, c.versao, c.uf));
    // Envelope saving on, with default document saving, gives four files per call. Six callers
    // times five calls gives 120 files.
    comps.back().Componente->Configuracoes().WebServices().SetSalvar(true);
  }
  std::vector<std::thread> threads;
  // comps is not changed after this loop, so the references captured by the threads stay valid
  // until the joins.
  for (TComponenteTeste& c : comps)
    threads.emplace_back([&c] {
      for (int i = 0; i < kChamadas; ++i) EXPECT_TRUE(c.Servico->Executar());
    });
  for (std::thread& t : threads) t.join();

  // Which call a pair of files belongs to: the family of its documents and the UF code they carry (a
  // CT-e 3.00 request has it only in its envelope's header).
  const auto chamada = [](const std::string& xml) {
    // Checks MDFe first, then CTe or Cte (the CT-e 3.00 spelling), and falls back to NFe.
    const std::string familia = xml.find("MDFe") != std::string::npos ? "MDFe"
                                : xml.find("CTe") != std::string::npos || xml.find("Cte") != std::string::npos
                                    ? "CTe"
                                    : "NFe";
    // TextoEntre takes the first cUF in the combined text. The document is placed first, so its
    // own cUF wins where it has one, and the header supplies it for CT-e 3.00.
    return familia + "|" + TextoEntre(xml, "<cUF>", "</cUF>");
  };
  const std::vector<std::string> arquivos = ArquivosDe(saida);
  ASSERT_EQ(arquivos.size(), 4 * std::size(chamadores) * kChamadas);
  std::map<std::string, int> porChamador;
  for (const std::string& nome : arquivos) {
    // Walks only the request documents and takes each name's prefix; the three partner files must
    // exist under that same prefix.
    if (!nome.ends_with("-ped-sta.xml")) continue;
    const std::string prefixo = nome.substr(0, nome.size() - std::string("-ped-sta.xml").size());
    // Name clashes in one second are settled by a suffix after "_", so each prefix is the bare
    // timestamp or the timestamp followed by "_" and more text.
    EXPECT_TRUE(prefixo == "20240305102030" || prefixo.starts_with("20240305102030_")) << prefixo;
    // Identifies the caller from the request's document and envelope. The reply's document and
    // envelope under the same prefix must give the same caller, which proves the pair was not
    // mixed across threads.
    const std::string quem =
        chamada(ArquivoDaPasta(saida, nome) + ArquivoDaPasta(saida, prefixo + "-ped-sta-soap.xml"));
    EXPECT_EQ(chamada(ArquivoDaPasta(saida, prefixo + "-sta.xml") +
                      ArquivoDaPasta(saida, prefixo + "-sta-soap.xml")),
              quem)
        << prefixo;
    ++porChamador[quem];
  }
  // Every caller must appear, and the loop below checks that each one has all five of its calls.
  ASSERT_EQ(porChamador.size(), std::size(chamadores));
  for (const auto& [quem, n] : porChamador) EXPECT_EQ(n, kChamadas) << quem;
}

// A file planted under the call's name (or a link to elsewhere) is left as it was.
TEST_F(StatusServicoTest, NomeTomadoPorOutroArquivoOuLinkNaoEhTocado) {
  // Takes the first name a request would get.
  std::ofstream(saida.Caminho() / "20240305102030-ped-sta.xml") << "de outro";
  std::ofstream(pasta.Caminho() / "alvo") << "alvo";
  // A link takes the "_2" reply name. The test expects the request to move to "_2-ped-sta.xml" and
  // the reply, finding its name taken, to add another "_2".
  std::filesystem::create_symlink(pasta.Caminho() / "alvo", saida.Caminho() / "20240305102030_2-sta.xml");
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  ASSERT_TRUE(c.Servico->Executar());

  EXPECT_EQ(ArquivoDaPasta(saida, "20240305102030-ped-sta.xml"), "de outro");
  // The link's target keeps its content, so the save did not write through the link.
  EXPECT_EQ(ArquivoDaPasta(pasta, "alvo"), "alvo");
  // Saved documents are the extracted documents with an XML declaration in front.
  EXPECT_EQ(ArquivoDaPasta(saida, "20240305102030_2-ped-sta.xml"), kDecl + c.Servico->DadosMsg());
  EXPECT_EQ(ArquivoDaPasta(saida, "20240305102030_2_2-sta.xml"), kDecl + c.Servico->RetWS());
}

// With both kinds of saving on, envelopes are kept byte for byte as sent and received, while
// documents get the declaration added.
TEST_F(StatusServicoTest, ArquivosGuardamDocumentosEEnvelopesComoForamESeguem) {
  TComponenteTeste c = Criar(TFamilia::MDFe, "3.00", "MA");
  c.Componente->Configuracoes().WebServices().SetSalvar(true);
  ASSERT_TRUE(c.Servico->Executar());

  const std::string p = "20240305102030";
  EXPECT_EQ(ArquivoDaPasta(saida, p + "-ped-sta.xml"), kDecl + c.Servico->DadosMsg());
  EXPECT_EQ(ArquivoDaPasta(saida, p + "-ped-sta-soap.xml"), c.Sefaz->Envios[0].ConteudoXML);
  EXPECT_EQ(ArquivoDaPasta(saida, p + "-sta.xml"), kDecl + c.Servico->RetWS());
  // RetornoWS is the raw reply text, here the default reply's envelope.
  EXPECT_EQ(ArquivoDaPasta(saida, p + "-sta-soap.xml"), c.Servico->RetornoWS());
  // RetWS is the document taken out of the envelope, starting at its root element.
  EXPECT_TRUE(c.Servico->RetWS().starts_with("<retConsStatServMDFe versao=\"3.00\""));
}

// ---------------------------------------------------------------------------------------------
// Failures of the exchange: the one error path.

const std::string kFalhaTransporte = "Erro Interno: 0\r\nErro HTTP: 0\r\nErro: Requisição não enviada.";

// One instance per family; NFCe is not included.
class FalhaTest : public StatusServicoTest, public ::testing::WithParamInterface<TFamilia> {};

// Layout used per family in the failure tests: NF-e runs on the 3.10 header layout and CT-e on
// 4.00.
const char* VersaoDe(TFamilia f) {
  return f == TFamilia::MDFe ? "3.00" : f == TFamilia::CTe ? "4.00" : "3.10";
}

// No log hook is set, so the failure escapes as EZeltDFeException with kMsgErro, CRLF and the
// transport text joined.
TEST_P(FalhaTest, SemTratadorLevantaComOPrefixoEOTextoDoTransporte) {
  TComponenteTeste c = CriarComponente(GetParam(), Ajustes(VersaoDe(GetParam())));
  // A one-argument TFalha is a failed send with only an error text and no body.
  c.Sefaz->Respostas.push_back(TFalha{kFalhaTransporte});

  try {
    c.Servico->Executar();
    // Reached only if Executar returned without throwing.
    FAIL() << "sem exceção";
  } catch (const EZeltDFeException& e) {
    EXPECT_EQ(std::string(e.what()), kMsgErro + "\r\n" + kFalhaTransporte);
  }
  // The fields keep the values Clear gave them; the request was saved, no reply was.
  EXPECT_EQ(c.Campos->cStat(), 0);
  EXPECT_EQ(c.Campos->cUF(), 35);
  EXPECT_EQ(c.Campos->tpAmb(), TdoxTipoAmbiente::taProducao);
  // Only the request document is saved, because a failed send with no body leaves no reply to
  // store.
  EXPECT_THAT(ArquivosDe(saida), ElementsAre("20240305102030-ped-sta.xml"));
}

// An error page the transport refused (HTTP 503, text/html) is still what the server said: kept as
// received beside the request, and the call fails as before.
TEST_P(FalhaTest, PaginaDeErroRecusadaFicaGuardadaComoVeio) {
  TComponenteTeste c = CriarComponente(GetParam(), Ajustes(VersaoDe(GetParam())));
  // An error page with an escape sequence in it; the saved file must still match it byte for byte.
  const std::string pagina = "<!DOCTYPE html><html><body>503 Service Unavailable\x1b[2J</body></html>";
  // The second TFalha argument is the body that arrived with the refusal.
  c.Sefaz->Respostas.push_back(TFalha{"Service Unavailable (503)", pagina});
  EXPECT_THROW(c.Servico->Executar(), EZeltDFeException);
  // A body that is not XML is saved with a .txt extension beside the request.
  EXPECT_THAT(ArquivosDe(saida), ElementsAre("20240305102030-ped-sta.xml", "20240305102030-sta.txt"));
  EXPECT_EQ(ArquivoDaPasta(saida, "20240305102030-sta.txt"), pagina);
}

// With the log handled, the failed call returns false instead of throwing. The two log lines are
// the start line naming the family's service class and the full error text.
TEST_P(FalhaTest, TratadorDeLogQueAbsorveFazRetornarFalsoEVeOsTextos) {
  TComponenteTeste c = Criar(GetParam(), VersaoDe(GetParam()));
  c.Sefaz->Respostas.push_back(TFalha{kFalhaTransporte});
  // Set after Criar; the hook reads it at each log call.
  tratarLogs = true;

  EXPECT_FALSE(c.Servico->Executar());

  // NFC-e is not a parameter here; the error test for the missing URL shows NFC-e also reports
  // TNFeStatusServico.
  const std::string classe = GetParam() == TFamilia::CTe    ? "TCTeStatusServico"
                             : GetParam() == TFamilia::MDFe ? "TMDFeStatusServico"
                                                            : "TNFeStatusServico";
  EXPECT_THAT(logs, ElementsAre("Inicio " + classe, "ERRO: " + kMsgErro + "\r\n" + kFalhaTransporte));
}

INSTANTIATE_TEST_SUITE_P(Familias, FalhaTest, ::testing::Values(TFamilia::NFe, TFamilia::CTe, TFamilia::MDFe),
                         [](const auto& info) { return std::string(NomeFamilia(info.param)); });

// The hook is installed but leaves tratado false, so it still receives both lines and the
// exception still escapes.
TEST_F(StatusServicoTest, TratadorDeLogQueNaoAbsorveVeOErroEOErroSegue) {
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  c.Sefaz->Respostas.push_back(TFalha{"recusada"});
  EXPECT_THROW(c.Servico->Executar(), EZeltDFeException);
  EXPECT_THAT(logs, ElementsAre("Inicio TNFeStatusServico", "ERRO: " + kMsgErro + "\r\nrecusada"));
}

TEST_F(StatusServicoTest, StatusDoComponenteVoltaAOciosoMesmoQuandoAChamadaFalha) {
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  auto& nfe = static_cast<TZeltNFe&>(*c.Componente);
  std::vector<TStatusZeltNFe> vistos;
  // Reads Status() inside each change notification, recording the status at the moment of each
  // change.
  nfe.SetOnStatusChange([&](TZeltDFe&) { vistos.push_back(nfe.Status()); });
  c.Sefaz->Respostas.push_back(TFalha{"recusada"});

  EXPECT_THROW(c.Servico->Executar(), EZeltDFeException);
  // Two changes even though the call throws: into the status-service state and back to idle.
  EXPECT_THAT(vistos, ElementsAre(TStatusZeltNFe::stNFeStatusServico, TStatusZeltNFe::stIdle));
}

// The test table has no NFC-e 3.10 URL for CE. The call fails at the lookup, before any status
// change, send or saved file.
TEST_F(StatusServicoTest, SemEnderecoFalhaAntesDeTudoENaoMexeNoStatus) {
  TComponenteTeste c = Criar(TFamilia::NFCe, "3.10", "CE");
  int mudancas = 0;
  c.Componente->SetOnStatusChange([&](TZeltDFe&) { ++mudancas; });

  try {
    c.Servico->Executar();
    FAIL() << "sem exceção";
  } catch (const EZeltDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "URL não definida para: TNFeStatusServico");
  }
  EXPECT_EQ(mudancas, 0);
  EXPECT_THAT(c.Sefaz->Envios, IsEmpty());
  EXPECT_THAT(ArquivosDe(saida), IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// The transmit-error event and the certificate's expiry.

TEST_F(StatusServicoTest, EventoDeTransmissaoRetentaAteDarCerto) {
  TComponenteTeste c = Criar(TFamilia::CTe, "4.00");
  // Reported to OnTransmitError as its first two arguments on each failed send.
  c.Sefaz->CodigoHTTP = 503;
  c.Sefaz->CodigoInterno = 12029;
  // After the two queued failures the third send gets the default reply, so three sends and a
  // successful call are expected.
  c.Sefaz->Respostas = {TFalha{"um"}, TFalha{"dois"}};
  struct Chamada {
    int http, interno;
    std::string url, dados, acao;
  };
  std::vector<Chamada> chamadas;
  // The two bool references are the retry flag and the handled flag, in that order.
  c.Componente->SetOnTransmitError([&](int http, int interno, const std::string& url,
                                       const std::string& dados, const std::string& acao, bool& retentar,
                                       bool&) {
    chamadas.push_back({http, interno, url, dados, acao});
    // Asking for a retry on each failure keeps the call going until a send succeeds.
    retentar = true;
  });

  EXPECT_TRUE(c.Servico->Executar());

  EXPECT_EQ(c.Sefaz->Envios.size(), 3u);
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[0].http, 503);
  EXPECT_EQ(chamadas[0].interno, 12029);
  // The event receives the call's URL, the exact envelope that was sent and the SOAPAction.
  EXPECT_EQ(chamadas[0].url, c.Servico->URL());
  EXPECT_EQ(chamadas[0].dados, c.Sefaz->Envios[0].ConteudoXML);
  EXPECT_EQ(chamadas[0].acao,
            "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT");
}

// Marking the failure as handled makes Executar return false instead of throwing, with an empty
// reply.
TEST_F(StatusServicoTest, EventoDeTransmissaoQueTrataDeixaARespostaVaziaSemExcecao) {
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  c.Sefaz->Respostas = {TFalha{"caiu"}};
  c.Componente->SetOnTransmitError([](int, int, const std::string&, const std::string&, const std::string&,
                                      bool&, bool& tratado) { tratado = true; });

  EXPECT_FALSE(c.Servico->Executar());

  EXPECT_EQ(c.Servico->RetornoWS(), "");
  // The reply was read, empty: the unread reply object's values.
  EXPECT_EQ(c.Campos->cUF(), 0);
  EXPECT_EQ(c.Campos->tpAmb(), TdoxTipoAmbiente::taProducao);
  // The empty reply is kept as it came: an empty text file, no XML declaration alone.
  EXPECT_THAT(ArquivosDe(saida), ElementsAre("20240305102030-ped-sta.xml", "20240305102030-sta.txt"));
  EXPECT_EQ(ArquivoDaPasta(saida, "20240305102030-sta.txt"), "");
}

// Setting neither flag neither retries nor absorbs: one event, then the exception.
TEST_F(StatusServicoTest, EventoDeTransmissaoQueNaoDecideDeixaOErroSeguir) {
  TComponenteTeste c = Criar(TFamilia::MDFe, "3.00");
  c.Sefaz->Respostas = {TFalha{"caiu"}};
  int chamadas = 0;
  c.Componente->SetOnTransmitError([&](int, int, const std::string&, const std::string&, const std::string&,
                                       bool&, bool&) { ++chamadas; });
  EXPECT_THROW(c.Servico->Executar(), EZeltDFeException);
  EXPECT_EQ(chamadas, 1);
}

TEST_F(StatusServicoTest, CertificadoVencidoEhRecusadoAntesDeQualquerTrafego) {
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  // Expiry is checked only when a serial number is set.
  c.Componente->Configuracoes().Certificados().SetNumeroSerie("0A1B2C");
  // Expires 2024-03-04 23:59:59, before the fixed clock's 2024-03-05 10:20:30, so the certificate
  // is rejected. The date appears in the message as 04/03/2024.
  c.Sefaz->Vencimento = TDataHora::De(2024, 3, 4, 23, 59, 59);
  bool eventoChamado = false;
  c.Componente->SetOnTransmitError([&](int, int, const std::string&, const std::string&, const std::string&,
                                       bool&, bool& tratado) { eventoChamado = tratado = true; });

  try {
    c.Servico->Executar();
    FAIL() << "sem exceção";
  } catch (const EZeltDFeException& e) {
    EXPECT_EQ(std::string(e.what()), kMsgErro + "\r\nData de Validade do Certificado já expirou: 04/03/2024");
  }
  EXPECT_THAT(c.Sefaz->Envios, IsEmpty());
  // The rejection comes before any send, so the transmit-error event, which would mark it handled,
  // never runs and cannot absorb it.
  EXPECT_FALSE(eventoChamado);
}

// LeiturasDeVencimento counts how often the expiry date is read. The earlier expiry test never
// calls SetVerificarValidade(true) and is still checked, so verification is on by default.
TEST_F(StatusServicoTest, ValidadeSoEhOlhadaComNumeroDeSerieEVerificacaoLigada) {
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  c.Sefaz->Vencimento = TDataHora::De(2020, 1, 1);
  EXPECT_TRUE(c.Servico->Executar());  // no serial number
  EXPECT_EQ(c.Sefaz->LeiturasDeVencimento, 0);

  c.Componente->Configuracoes().Certificados().SetNumeroSerie("0A1B2C");
  c.Componente->Configuracoes().Certificados().SetVerificarValidade(false);
  EXPECT_TRUE(c.Servico->Executar());
  EXPECT_EQ(c.Sefaz->LeiturasDeVencimento, 0);

  c.Componente->Configuracoes().Certificados().SetVerificarValidade(true);
  // 23:00 on the same day is after 10:20:30, so the certificate is still valid and the call
  // succeeds after one read.
  c.Sefaz->Vencimento = TDataHora::De(2024, 3, 5, 23, 0, 0);  // later today: still valid
  EXPECT_TRUE(c.Servico->Executar());
  EXPECT_EQ(c.Sefaz->LeiturasDeVencimento, 1);
}

// ---------------------------------------------------------------------------------------------
// What arrives back.

const std::string kRetorno400 =
    "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>1</tpAmb>"
    "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>107</cStat><xMotivo>Serviço em "
    "Operação</xMotivo><cUF>35</cUF>"
    "<dhRecbto>2024-03-05T10:20:29-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>";

// Wraps a body in a SOAP 1.2 envelope with the prefix "soap" and a lowercase utf-8 declaration.
// The request uses "soap12", so the reader must not depend on the prefix.
std::string Soap(const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
         corpo + "</soap:Body></soap:Envelope>";
}

// Removes the first <tag>…</tag> with its content. The end index adds tag.size() + 3 for "</" and
// ">", so "dhRecbto" spans 11 characters past the close tag's start. The tag must be present with
// no attributes.
std::string SemElemento(std::string s, const std::string& tag) {
  const auto i = s.find("<" + tag + ">");
  const auto f = s.find("</" + tag + ">") + tag.size() + 3;
  return s.erase(i, f - i);
}

// Escapes only '<' and '>', enough to embed kRetorno400 as escaped text inside the wrapper
// element.
std::string Escapar(std::string s) {
  std::string r;
  for (char ch : s)
    r += ch == '<' ? std::string("&lt;") : ch == '>' ? std::string("&gt;") : std::string(1, ch);
  return r;
}

struct CasoResposta {
  // Instance name for the suite.
  const char* nome;
  std::string resposta;
  // Expected return value of Executar.
  bool resultado;
  // Expected cStat after reading: 0 where the reply yields no number.
  int cStat;
  const char* xMotivo;
  // Whether dhRecbto is read as 10:20:29 from kRetorno400, or left as a default TDataHora.
  bool comRecebimento;
  const char* extensao = ".xml";  // of the saved reply: a reply that is not XML is kept as text
};

// Replaces the 10 characters of "<cStat>107" with "<cStat>" and the given text. For example,
// "-107" yields "<cStat>-107</cStat>" with the rest of the document unchanged.
std::string ComCStat(const std::string& cStat) {
  return std::string(kRetorno400).replace(kRetorno400.find("<cStat>107"), 10, "<cStat>" + cStat);
}

const CasoResposta kCasosResposta[] = {
    {"Normal", Soap("<nfeResultMsg xmlns=\"" + kNFe400 + "\">" + kRetorno400 + "</nfeResultMsg>"), true, 107,
     "Serviço em Operação", true},
    {"FalhaSoap",
     Soap("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text "
          "xml:lang=\"en\">Server was unable to process request.</soap:Text></soap:Reason></soap:Fault>"),
     false, 0, "", false},
    {"PaginaHTML",
     "<html><head><title>503 Service Unavailable</title></head><body><h1>Service "
     "Unavailable</h1></body></html>",
     false, 0, "", false, ".txt"},
    {"Vazia", "", false, 0, "", false, ".txt"},
    {"TextoPuro", "Servico indisponivel\r\n", false, 0, "", false, ".txt"},
    {"DocumentoSemEnvelope", kRetorno400, true, 107, "Serviço em Operação", true},
    {"DocumentoSemEnvelopeComDeclaracao", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + kRetorno400,
     true, 107, "Serviço em Operação", true},
    {"DocumentoDeOutraFamiliaSemEnvelope",
     "<retConsStatServCTe versao=\"4.00\"><cStat>107</cStat></retConsStatServCTe>", false, 0, "", false},
    // A cStat that makes no number is no success; the server's reason is kept beside it.
    {"CStatNegativo", Soap("<nfeResultMsg xmlns=\"" + kNFe400 + "\">" + ComCStat("-107") + "</nfeResultMsg>"),
     false, 0, "Serviço em Operação", false},
    {"CStatComLetraO", Soap("<nfeResultMsg xmlns=\"" + kNFe400 + "\">" + ComCStat("1O7") + "</nfeResultMsg>"),
     false, 0, "Serviço em Operação", false},
    {"CStatSemEnvelopeComSinal", ComCStat("+107"), false, 0, "Serviço em Operação", false},
    {"CStatEntreBrancos",
     Soap("<nfeResultMsg xmlns=\"" + kNFe400 + "\">" + ComCStat(" 107\r\n") + "</nfeResultMsg>"), true, 107,
     "Serviço em Operação", true},
    {"Truncada",
     Soap("<nfeResultMsg xmlns=\"" + kNFe400 + "\">" + kRetorno400 + "</nfeResultMsg>").substr(0, 300), false,
     0, "", false},
    {"DocumentoEscapado",
     Soap("<nfeResultMsg xmlns=\"" + kNFe400 + "\">" + Escapar(kRetorno400) + "</nfeResultMsg>"), true, 107,
     "Serviço em Operação", true},
    {"PrefixoNs2",
     Soap("<ns2:nfeResultMsg xmlns:ns2=\"" + kNFe400 + "\">" + kRetorno400 + "</ns2:nfeResultMsg>"), true,
     107, "Serviço em Operação", true},
    {"WrapperDe310",
     Soap("<nfeStatusServicoNF2Result xmlns=\"" + kNFe310 + "\">" + kRetorno400 +
          "</nfeStatusServicoNF2Result>"),
     true, 107, "Serviço em Operação", true},
    {"CStatDeQuatroDigitos",
     Soap("<nfeResultMsg xmlns=\"" + kNFe400 + "\">" +
          std::string(kRetorno400).replace(kRetorno400.find("<cStat>107"), 10, "<cStat>1107") +
          "</nfeResultMsg>"),
     false, 1107, "Serviço em Operação", true},
    {"SemRecebimento",
     Soap("<nfeResultMsg xmlns=\"" + kNFe400 + "\">" + SemElemento(kRetorno400, "dhRecbto") +
          "</nfeResultMsg>"),
     true, 107, "Serviço em Operação", false},
};

class RespostaTest : public StatusServicoTest, public ::testing::WithParamInterface<CasoResposta> {};

// No reply shape may throw; every case must end with a result.
TEST_P(RespostaTest, TerminaComoOLeiauteDizSemExcecao) {
  const CasoResposta& caso = GetParam();
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  // A plain string in Respostas is a successful send with that body.
  c.Sefaz->Respostas = {caso.resposta};

  // Starts opposite to the expected value, so the check below passes only if Executar's return was
  // actually assigned.
  bool resultado = !caso.resultado;
  ASSERT_NO_THROW(resultado = c.Servico->Executar());

  EXPECT_EQ(resultado, caso.resultado);
  EXPECT_EQ(c.Campos->cStat(), caso.cStat);
  EXPECT_EQ(c.Campos->xMotivo(), caso.xMotivo);
  EXPECT_EQ(c.Campos->dhRecbto(), caso.comRecebimento ? TDataHora::De(2024, 3, 5, 10, 20, 29) : TDataHora());
  // The raw reply is kept unchanged in every case, even when nothing in it could be read.
  EXPECT_EQ(c.Servico->RetornoWS(), caso.resposta);
  // What the server said is kept in every case: the status document as XML, else the reply as received
  // (never a file holding only an XML declaration).
  const std::string& doc = c.Servico->RetWS();
  EXPECT_THAT(ArquivosDe(saida),
              ElementsAre("20240305102030-ped-sta.xml", "20240305102030-sta" + std::string(caso.extensao)));
  const std::string salvo = ArquivoDaPasta(saida, "20240305102030-sta" + std::string(caso.extensao));
  if (doc.empty())
    EXPECT_EQ(salvo, caso.resposta);
  else
    EXPECT_EQ(salvo, XmlDeclaraUTF8(doc) ? doc : kDecl + doc);
  // Whenever a cStat was read, RetWS starts at the bare NF-e root: envelope, wrapper, prefix and
  // escaping are gone.
  if (caso.cStat != 0) {
    EXPECT_TRUE(c.Servico->RetWS().starts_with("<retConsStatServ ")) << c.Servico->RetWS();
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, RespostaTest, ::testing::ValuesIn(kCasosResposta),
                         [](const auto& info) { return std::string(info.param.nome); });

// A CT-e call whose own wrapper holds an NF-e document reads nothing: cStat 0 and false. The
// reader checks the family's root element, not only the wrapper.
TEST_F(StatusServicoTest, RespostaDeOutraFamiliaNaoEhLida) {
  // A CT-e call that gets the NF-e document inside its own wrapper.
  TComponenteTeste c = Criar(TFamilia::CTe, "3.00");
  c.Sefaz->Respostas = {Soap("<cteStatusServicoCTResult xmlns=\"" + kCTe300 + "\">" + kRetorno400 +
                             "</cteStatusServicoCTResult>")};
  EXPECT_FALSE(c.Servico->Executar());
  EXPECT_EQ(c.Campos->cStat(), 0);
}

// Msg is xMotivo, CRLF, then xObs. The log line is the reply summary. Its Recebimento of 10:20:30
// is the fixed clock's time, and the -03:00 offsets are shown as wall-clock times without
// conversion.
TEST_F(StatusServicoTest, MsgELogDeUmaRespostaCompleta) {
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  c.Sefaz->Padrao.tMed = "2";
  c.Sefaz->Padrao.dhRetorno = "2024-03-05T11:00:00-03:00";
  c.Sefaz->Padrao.xObs = "Tudo certo";

  ASSERT_TRUE(c.Servico->Executar());

  EXPECT_EQ(c.Servico->Msg(), "Serviço em Operação\r\nTudo certo");
  EXPECT_THAT(logs, ElementsAre("Inicio TNFeStatusServico",
                                "Versão Layout: 4.00 \r\nAmbiente: 1\r\nVersão Aplicativo: SIM_1.0 \r\n"
                                "Status Código: 107\r\nStatus Descrição: Serviço em Operação\r\nUF: SP\r\n"
                                "Recebimento: 05/03/2024 10:20:30\r\nTempo Médio: 2\r\n"
                                "Retorno: 05/03/2024 11:00:00\r\nObservação: Tudo certo\r\n"));
}

// cStat 109 makes the call return false without an error line. Msg still ends with CRLF when xObs
// is empty, homologation shows as Ambiente 2, and Retorno and Observação are left blank.
TEST_F(StatusServicoTest, MsgELogSemObservacaoNemRetorno) {
  TComponenteTeste c = Criar(TFamilia::CTe, "3.00");
  c.Sefaz->Padrao.cStat = "109";
  c.Sefaz->Padrao.xMotivo = "Serviço Paralisado sem Previsão";
  c.Componente->Configuracoes().WebServices().SetAmbiente(TdoxTipoAmbiente::taHomologacao);

  EXPECT_FALSE(c.Servico->Executar());

  EXPECT_EQ(c.Servico->Msg(), "Serviço Paralisado sem Previsão\r\n");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(
      logs[1],
      "Versão Layout: 3.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SIM_1.0 \r\nStatus Código: 109\r\n"
      "Status Descrição: Serviço Paralisado sem Previsão\r\nUF: SP\r\nRecebimento: 05/03/2024 10:20:30\r\n"
      "Tempo Médio: 1\r\nRetorno: \r\nObservação: \r\n");
}

// What the family's reply document reads from the reply the call kept.
template <class TRetorno>
TCamposRetornoStatus Lidos(const std::string& documento) {
  TRetorno r;
  r.Leitor().SetArquivo(documento);
  EXPECT_TRUE(r.LerXml()) << documento;
  return r.Campos();
}

// Every field the reply document reads reaches the call object whole, in every family and layout.
TEST_F(StatusServicoTest, CamposDaChamadaSaoOsLidosDoDocumentoDeRetorno) {
  struct Caso {
    const char* nome;
    TFamilia familia;
    const char* versao;
    const char* uf;
    // The family's instantiation of Lidos, used to read the kept document independently of the
    // call.
    TCamposRetornoStatus (*ler)(const std::string&);
  };
  const Caso casos[] = {
      {"NFe400", TFamilia::NFe, "4.00", "SP", Lidos<nfe::TRetConsStatServ>},
      {"NFe310", TFamilia::NFe, "3.10", "SP", Lidos<nfe::TRetConsStatServ>},
      {"NFCe400", TFamilia::NFCe, "4.00", "BA", Lidos<nfe::TRetConsStatServ>},
      {"CTe400", TFamilia::CTe, "4.00", "SP", Lidos<cte::TRetConsStatServ>},
      {"CTe300", TFamilia::CTe, "3.00", "SP", Lidos<cte::TRetConsStatServ>},
      {"MDFe300", TFamilia::MDFe, "3.00", "SP", Lidos<mdfe::TRetConsStatServ>},
  };
  for (const Caso& caso : casos) {
    TComponenteTeste c = Criar(caso.familia, caso.versao, caso.uf);
    // cStat 108 makes Executar return false, yet every field must still be read. The cases differ
    // only in family, layout and UF.
    c.Sefaz->Padrao = {.cStat = "108",
                       .xMotivo = "Serviço Paralisado Momentaneamente",
                       .dhRecbto = "2024-03-05T10:20:30-03:00",
                       .tMed = "3",
                       .dhRetorno = "2024-03-05T11:00:00-03:00",
                       .xObs = "Volta às 11h"};
    EXPECT_FALSE(c.Servico->Executar()) << caso.nome;

    const TCamposRetornoStatus lidos = caso.ler(c.Servico->RetWS());
    EXPECT_EQ(lidos.tMed, 3) << caso.nome;
    EXPECT_EQ(lidos.xObs, "Volta às 11h") << caso.nome;
    EXPECT_EQ(lidos.dhRetornoRecebido, "2024-03-05T11:00:00-03:00") << caso.nome;
    // Compares the whole field set, so any field dropped between the reply document and the call
    // object fails here.
    EXPECT_TRUE(c.Campos->Campos() == lidos) << caso.nome;
    EXPECT_EQ(c.Campos->TMed(), 3) << caso.nome;
  }
}

// A message goes to OnExibirMensagem only when WebServices Visualizar is on and the log hook left
// tratado false.
TEST_F(StatusServicoTest, MensagemEhMostradaSoQuandoNinguemATomouEVisualizarEstaLigado) {
  TComponenteTeste c = Criar(TFamilia::MDFe, "3.00");
  std::vector<std::string> mostradas;
  c.Servico->SetOnExibirMensagem([&](const std::string& m) { mostradas.push_back(m); });

  ASSERT_TRUE(c.Servico->Executar());
  EXPECT_THAT(mostradas, IsEmpty());  // Visualizar is off by default

  c.Componente->Configuracoes().WebServices().SetVisualizar(true);
  ASSERT_TRUE(c.Servico->Executar());
  ASSERT_EQ(mostradas.size(), 1u);  // the reply's log text; "Inicio" is never shown
  // The shown message is the reply summary that is also logged.
  EXPECT_TRUE(mostradas[0].starts_with("Versão Layout: 3.00 \r\n"));

  // With the log handled the summary is not shown, so the count stays at one.
  tratarLogs = true;
  ASSERT_TRUE(c.Servico->Executar());
  EXPECT_EQ(mostradas.size(), 1u);
}

// AguardarConsultaRet is rewritten only when AjustaAguardaConsultaRet is on: tMed 3 becomes 3000,
// tMed times 1000. Otherwise the configured 777 stays.
TEST_F(StatusServicoTest, AjustaAguardaConsultaRetPeloTempoMedio) {
  TComponenteTeste c = Criar(TFamilia::NFe, "4.00");
  auto& ws = c.Componente->Configuracoes().WebServices();
  c.Sefaz->Padrao.tMed = "3";
  ws.SetAguardarConsultaRet(777);
  ASSERT_TRUE(c.Servico->Executar());
  EXPECT_EQ(ws.AguardarConsultaRet(), 777u);

  ws.SetAjustaAguardaConsultaRet(true);
  ASSERT_TRUE(c.Servico->Executar());
  EXPECT_EQ(ws.AguardarConsultaRet(), 3000u);
}

// ---------------------------------------------------------------------------------------------
// The receipt-time correction of the shared SVRS authoriser.

struct CasoRecebimento {
  const char* nome;
  TFamilia familia;
  const char* uf;
  // Clock time during the call.
  TDataHora agora;
  // Empty means the reply carries no dhRecbto at all.
  std::string dhRecbto;  // as the server writes it
  // Wall-clock value expected in Campos: the offset is not applied, only the one-hour correction.
  TDataHora esperado;
};

// Shared "now" of 10:20:00 on the fixed date for most cases.
const TDataHora k1020 = TDataHora::De(2024, 3, 5, 10, 20, 0);

// With the clock at 10:20, the SC (SVRS) receipts 65 minutes behind or ahead move one hour back:
// 09:15 becomes 08:15 and 11:25 becomes 10:25. At 40 minutes or 50 minutes 30 seconds they stay.
// The 2018 summer-time case, SP, CT-e and MDF-e are never corrected.
const CasoRecebimento kCasosRecebimento[] = {
    {"SVRS65MinAtras", TFamilia::NFe, "SC", k1020, "2024-03-05T09:15:00-03:00",
     TDataHora::De(2024, 3, 5, 8, 15)},
    {"SVRS40MinAtras", TFamilia::NFe, "SC", k1020, "2024-03-05T09:40:00-03:00",
     TDataHora::De(2024, 3, 5, 9, 40)},
    {"SVRS50MinEMeio", TFamilia::NFe, "SC", k1020, "2024-03-05T09:29:30-03:00",
     TDataHora::De(2024, 3, 5, 9, 29, 30)},
    {"SVRS65MinAFrente", TFamilia::NFe, "SC", k1020, "2024-03-05T11:25:00-03:00",
     TDataHora::De(2024, 3, 5, 10, 25)},
    {"SVRSSemRecebimento", TFamilia::NFe, "SC", k1020, "", TDataHora()},
    {"SVRSNoHorarioDeVerao", TFamilia::NFe, "SC", TDataHora::De(2018, 1, 15, 12, 0),
     "2018-01-15T10:55:00-02:00", TDataHora::De(2018, 1, 15, 10, 55)},
    {"OutroAutorizador", TFamilia::NFe, "SP", k1020, "2024-03-05T09:15:00-03:00",
     TDataHora::De(2024, 3, 5, 9, 15)},
    {"CTeNaoCorrige", TFamilia::CTe, "SP", k1020, "2024-03-05T06:00:00-03:00",
     TDataHora::De(2024, 3, 5, 6, 0)},
    {"MDFeNaoCorrige", TFamilia::MDFe, "SP", k1020, "2024-03-05T06:00:00-03:00",
     TDataHora::De(2024, 3, 5, 6, 0)},
};

class RecebimentoTest : public StatusServicoTest, public ::testing::WithParamInterface<CasoRecebimento> {};

// Only NF-e on the SVRS authoriser, outside summer time, is corrected.
TEST_P(RecebimentoTest, CorrigeSoOSVRSForaDoHorarioDeVeraoEAlemDe50Minutos) {
  const CasoRecebimento& caso = GetParam();
  // Set before the component exists so the whole call sees this time.
  relogio.Definir(caso.agora);
  // NF-e runs on 4.00 and CT-e and MDF-e on 3.00, layouts the test table serves for these UFs.
  TComponenteTeste c = Criar(caso.familia, caso.familia == TFamilia::NFe ? "4.00" : "3.00", caso.uf);
  c.Sefaz->Padrao.dhRecbto = caso.dhRecbto;

  ASSERT_TRUE(c.Servico->Executar());
  EXPECT_EQ(c.Campos->dhRecbto(), caso.esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, RecebimentoTest, ::testing::ValuesIn(kCasosRecebimento),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------------------------------------
// The command line runs the four families at once, each component on its own thread.

TEST_F(StatusServicoTest, QuatroComponentesEmQuatroThreads) {
  const TFamilia familias[] = {TFamilia::NFe, TFamilia::CTe, TFamilia::NFCe, TFamilia::MDFe};
  // One output folder per component, so each family's file count is checked on its own.
  std::vector<TPastaTemporaria> pastas(4);
  std::vector<TComponenteTeste> cs;
  for (int i = 0; i < 4; ++i) {
    TAjustes a =
        Ajustes(familias[i] == TFamilia::MDFe ? "3.00" : "4.00", familias[i] == TFamilia::NFCe ? "BA" : "SP");
    a.PastaSalvar = pastas[i].Texto();
    // Created without the log hook: no shared logs vector is touched from these threads.
    cs.push_back(CriarComponente(familias[i], a));
  }
  // Each thread writes only its own slot, so the counts need no lock.
  int certos[4] = {};
  {
    // jthread joins when the block ends, so the counts and sends read below are final.
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i)
      threads.emplace_back([&, i] {
        for (int n = 0; n < 25; ++n) certos[i] += cs[i].Servico->Executar() ? 1 : 0;
      });
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(certos[i], 25) << NomeFamilia(familias[i]);
    EXPECT_EQ(cs[i].Sefaz->Envios.size(), 25u);
    // Only document saving is on, so each call leaves a request and a reply: 25 calls make 50
    // files.
    EXPECT_EQ(ArquivosDe(pastas[i]).size(), 50u);  // 25 calls in one second: 25 pairs, none replaced
  }
}

}  // namespace
}  // namespace quorel::teste
