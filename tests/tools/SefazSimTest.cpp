// The simulator's scenario rules and its replies, checked without the network; the wire behaviour is
// covered by the transport tests, which talk to the running simulator.

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "dfe/Wsdl.h"
#include "security/Curl.h"
#include "tests/support/SimuladorSefaz.h"
#include "tools/quorel-sefaz-sim/Cenario.h"
#include "tools/quorel-sefaz-sim/RespostaStatus.h"

namespace quorel::sim {
namespace {

// Reads a fixture from the source tree's tests/tools/dados folder. A missing file gives an empty
// string, so a comparison with it fails rather than throws.
std::string Arquivo(const std::string& nome) {
  std::ifstream f(std::string(QUOREL_SOURCE_DIR) + "/tests/tools/dados/" + nome, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The soap12 prefix is bound to nsEnvelope, so passing NsSoap11 gives a SOAP 1.1 request under the
// same prefix. An empty header leaves the Header element out entirely.
std::string Envelope(std::string_view cabecalho, std::string_view corpo,
                     std::string_view nsEnvelope = NsSoap12) {
  std::string e =
      R"(<?xml version="1.0" encoding="UTF-8"?><soap12:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soap12=")" +
      std::string(nsEnvelope) + "\">";
  if (!cabecalho.empty()) e += "<soap12:Header>" + std::string(cabecalho) + "</soap12:Header>";
  return e + "<soap12:Body>" + std::string(corpo) + "</soap12:Body></soap12:Envelope>";
}

// Each selector counts its own matching requests, whichever rule answered: the second /ws/a
// request, answered by the cte rule, still raises the /ws count to 2. The cte rule fires on the
// second cte request. The /ws rule fires from the third /ws request on, with no upper end. A
// request no rule takes gets cStat 107.
TEST(SefazSimCenario, FirstMatchingRuleWinsAndCountsPerSelector) {
  TCenario c;
  c.Adicionar(LerRegra("servico=cte n=2 cstat=108"));
  c.Adicionar(LerRegra(R"(caminho=/ws/* n=3- falha=reset xmotivo="com espaço")"));
  EXPECT_EQ(c.Escolher("/ws/a", "cte300").CStat, 107);  // cte #1, /ws #1
  EXPECT_EQ(c.Escolher("/ws/a", "cte400").CStat, 108);  // cte #2
  // "/x" and "nfe400" match neither selector.
  EXPECT_EQ(c.Escolher("/x", "nfe400").Falha, TFalha::Nenhuma);
  const TAcao a = c.Escolher("/ws/b", "nfe400");  // /ws #3
  EXPECT_EQ(a.Falha, TFalha::Reset);
  EXPECT_EQ(a.XMotivo.value_or(""), "com espaço");
  EXPECT_EQ(c.Escolher("/ws/c", "mdfe300").Falha, TFalha::Reset);  // open range
}

TEST(SefazSimCenario, ScenarioTextSkipsCommentsAndReportsTheLineOfAnError) {
  TCenario c;
  // Only two of the lines are rules. The comment line and the blank line are skipped, a '#' after
  // a rule starts a comment, and a '#' inside quotes is kept as text.
  c.AdicionarTexto("# cabeçalho\n\nservico=nfe400 cstat=656  # consumo indevido\nxobs=\"a # b\" atraso=5\n",
                   "c.txt");
  EXPECT_EQ(c.Quantidade(), 2u);
  EXPECT_EQ(c.Escolher("/", "nfe400").CStat, 656);
  try {
    c.AdicionarTexto("cstat=107\nfalha=desconhecida\n", "outro.txt");
    FAIL() << "a rule with an unknown fault must be refused";
  } catch (const ECenario& e) {
    EXPECT_NE(std::string(e.what()).find("outro.txt:2:"), std::string::npos) << e.what();
  }
}

TEST(SefazSimCenario, RefusesMalformedRules) {
  // On failure the message shows which rule text was wrongly accepted.
  for (const char* r : {"servico=nfe400", "cstat=abc", "n=0 cstat=1", "n=3-2 cstat=1", "http=42",
                        "xmotivo=\"x", "tamanho=5Q falha=enorme", "cstat"})
    EXPECT_THROW(LerRegra(r), ECenario) << r;
  // 2M reads as 2 × 2^20 = 2097152 bytes.
  EXPECT_EQ(LerRegra("falha=enorme tamanho=2M").Acao.Tamanho, 2u << 20);
  // Escapes that are cut short, unknown or not hexadecimal are refused.
  for (const char* r : {R"(xmotivo="\x1")", R"(xobs="\q")", R"(cstatbruto="\xZZ")"})
    EXPECT_THROW(LerRegra(r), ECenario) << r;
}

// Rules can send what a hostile server sends: any byte in the texts, a cStat that is no number.
TEST(SefazSimCenario, EscapesGiveAnyByteAndRawCStat) {
  const TAcao a = LerRegra(R"(cstatbruto=" -107" xmotivo="\x1b[2J\x07\xff\\x" xobs="a\x0d\x0ab")").Acao;
  // cstatbruto is kept exactly as written, leading space and sign included, so a reply can carry a
  // cStat that is no number.
  EXPECT_EQ(a.CStatTexto, " -107");
  EXPECT_EQ(a.XMotivo, std::string("\x1b[2J\x07\xff\\x"));
  // \x0d\x0a gives the two bytes CR and LF.
  EXPECT_EQ(a.XObs, "a\r\nb");
  EXPECT_EQ(LerRegra("falha=gotejar gota=50").Acao.GotaMs, 50);
  EXPECT_EQ(LerRegra("falha=nua").Acao.Falha, TFalha::Nua);
  EXPECT_EQ(LerRegra("falha=entidades tamanho=1K").Acao.Falha, TFalha::Entidades);
}

// Describes one status-service family and version: the request to send, the layout id it must be
// recognised as, and fragments the reply must hold.
struct TCasoLeiaute {
  const char* Nome;
  std::string Cabecalho, Corpo;
  const char* Id;
  const char* Wrapper;  // start of the reply wrapper, with its namespace
  const char* Raiz;
  bool ComCabecalho;
  const char* CUF;  // echoed from the body, or from the header when the body has none
};

TEST(SefazSimResposta, AnswersEveryFamilyAndLayoutLikeTheAuthorisers) {
  const std::string pf = "http://www.portalfiscal.inf.br";
  const TCasoLeiaute casos[] = {
      {"NF-e 4.00", "",
       "<nfeDadosMsg xmlns=\"" + pf + "/nfe/wsdl/NFeStatusServico4\"><consStatServ xmlns=\"" + pf +
           "/nfe\" "
           "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>42</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg>",
       "nfe400", "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">",
       "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">", false, "42"},
      {"NF-e 3.10 BA",
       "<nfeCabecMsg xmlns=\"" + pf +
           "/nfe/wsdl/NfeStatusServico\"><cUF>29</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>",
       "<nfeDadosMsg xmlns=\"" + pf + "/nfe/wsdl/NfeStatusServico\"><consStatServ xmlns=\"" + pf +
           "/nfe\" "
           "versao=\"3.10\"><tpAmb>2</tpAmb><cUF>29</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg>",
       "nfe310",
       "<nfeStatusServicoNFResult xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico\">",
       "<retConsStatServ versao=\"3.10\"", true, "29"},
      {"CT-e 4.00", "",
       "<cteDadosMsg xmlns=\"" + pf + "/cte/wsdl/CTeStatusServicoV4\"><consStatServCTe xmlns=\"" + pf +
           "/cte\" "
           "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe></"
           "cteDadosMsg>",
       "cte400",
       "<cteStatusServicoCTResult xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4\">",
       "<retConsStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">", false, "35"},
      {"MDF-e 3.00",
       "<mdfeCabecMsg xmlns=\"" + pf +
           "/mdfe/wsdl/MDFeStatusServico\"><cUF>41</cUF><versaoDados>3.00</versaoDados></mdfeCabecMsg>",
       "<mdfeDadosMsg xmlns=\"" + pf + "/mdfe/wsdl/MDFeStatusServico\"><consStatServMDFe xmlns=\"" + pf +
           "/mdfe\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServMDFe></mdfeDadosMsg>",
       "mdfe300",
       "<mdfeStatusServicoMDFResult xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico\">",
       "<retConsStatServMDFe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\">", true, "41"},
      {"NFCom 1.00 (spelled as in its MOC)", "",
       "<NFComDadosMsg xmlns=\"" + pf + "/NFCom/wsdl/NFComStatusServico\"><consStatServNFCom xmlns=\"" + pf +
           "/nfcom\" "
           "versao=\"1.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServNFCom></NFComDadosMsg>",
       "nfcom100", "<nfcomResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfcom/wsdl/NFComStatusServico\">",
       "<retConsStatServNFCom versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfcom\">", false, "0"},
      {"NF3e 1.00", "<soap12:Header/>",
       "<nf3eDadosMsg xmlns=\"" + pf + "/nf3e/wsdl/NF3eStatusServico\"><consStatServNF3e xmlns=\"" + pf +
           "/nf3e\" versao=\"1.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServNF3e></nf3eDadosMsg>",
       "nf3e100", "<nf3eResultMsg xmlns=\"http://www.portalfiscal.inf.br/nf3e/wsdl/NF3eStatusServico\">",
       "<retConsStatServNF3e versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nf3e\">", false, "0"},
      {"BP-e 1.00 with bpeCabecMsg",
       "<bpeCabecMsg xmlns=\"" + pf +
           "/bpe/wsdl/BPeStatusServico\"><cUF>31</cUF><versaoDados>1.00</versaoDados></bpeCabecMsg>",
       "<bpeDadosMsg xmlns=\"" + pf + "/bpe/wsdl/BPeStatusServico\"><consStatServBPe xmlns=\"" + pf +
           "/bpe\" versao=\"1.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServBPe></bpeDadosMsg>",
       "bpe100", "<bpeResultMsg xmlns=\"http://www.portalfiscal.inf.br/bpe/wsdl/BPeStatusServico\">",
       "<retConsStatServBPe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/bpe\">", false, "31"},
      {"DC-e 1.00", "",
       "<dceDadosMsg xmlns=\"" + pf + "/dce/wsdl/DCeStatusServico\"><consStatServDCe xmlns=\"" + pf +
           "/dce\" "
           "versao=\"1.00\"><tpAmb>2</tpAmb><cUF>41</cUF><xServ>STATUS</xServ></consStatServDCe></"
           "dceDadosMsg>",
       "dce100", "<dceResultMsg xmlns=\"http://www.portalfiscal.inf.br/dce/wsdl/DCeStatusServico\">",
       "<retConsStatServDCe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/dce\">", false, "41"},
  };
  for (const TCasoLeiaute& c : casos) {
    SCOPED_TRACE(c.Nome);
    // An empty header is given as it is written.
    const bool vazio = c.Cabecalho == "<soap12:Header/>";
    std::string envelope = Envelope(vazio ? "" : c.Cabecalho, c.Corpo);
    // Envelope leaves out an empty header, so the literal self-closed element is put just before
    // the Body.
    if (vazio) envelope.insert(envelope.find("<soap12:Body>"), c.Cabecalho);
    const TPedidoStatus p = ReconhecerPedido(envelope);
    ASSERT_TRUE(p.Reconhecido) << p.Motivo;
    EXPECT_EQ(p.Leiaute.Id, c.Id);
    TAcao a;
    // cStat 109 makes every reply carry the fixed text checked below.
    a.CStat = 109;
    // A fixed clock makes dhRecbto, and so the whole reply, predictable.
    const std::string r = MontarResposta(p, a, "2026-01-02T03:04:05-03:00");
    EXPECT_NE(r.find(c.Wrapper), std::string::npos) << r;
    EXPECT_NE(r.find(c.Raiz), std::string::npos) << r;
    // The layout, not the request, decides whether the reply has a SOAP header: BP-e sends a
    // header and gets none back.
    EXPECT_EQ(r.find("<soap:Header>") != std::string::npos, c.ComCabecalho) << r;
    // cUF comes from the body, else from the header, else "0". MDF-e has it only in its header
    // (41), and NFCom and NF3e have it nowhere.
    EXPECT_NE(r.find("<tpAmb>2</tpAmb><verAplic>QUOREL-SIM-1.0</verAplic><cStat>109</cStat><xMotivo>"
                     "Serviço Paralisado sem Previsão</xMotivo><cUF>" +
                     std::string(c.CUF) + "</cUF><dhRecbto>2026-01-02T03:04:05-03:00</dhRecbto>"),
              std::string::npos)
        << r;
  }
}

// Byte for byte what SEFAZ-SP and SVRS sent, once the application version and the clock are the same.
TEST(SefazSimResposta, MatchesRealRepliesByteForByte) {
  struct TCaso {
    const char* Arquivo;
    std::string Pedido;
    const char* VerAplic;
    const char* XMotivo;
    const char* Agora;
  };
  const TCaso casos[] = {
      {"nfe310_sp_hom_107_soap12.xml",
       Envelope(
           "<nfeCabecMsg "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2\"><cUF>35</"
           "cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>",
           "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2\"><consStatServ "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"3.10\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg>"),
       "SP_NFE_PL_008f", "Serviço em Operação", "2015-05-31T12:24:12-03:00"},
      {"cte300_svrs_hom_107_soap12.xml",
       Envelope(
           "<cteCabecMsg "
           "xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico\"><cUF>43</"
           "cUF><versaoDados>3.00</versaoDados></cteCabecMsg>",
           "<cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico\"><consStatServCte "
           "xmlns=\"http://www.portalfiscal.inf.br/cte\" "
           "versao=\"3.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte></cteDadosMsg>"),
       "RS20220908175702", "Servico em Operacao", "2022-12-14T10:55:59-03:00"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Arquivo);
    const TPedidoStatus p = ReconhecerPedido(c.Pedido);
    ASSERT_TRUE(p.Reconhecido) << p.Motivo;
    TAcao a;
    // The two recorded texts differ (accented from SP, plain from SVRS), so each case sets its
    // own.
    a.XMotivo = c.XMotivo;
    std::string r = MontarResposta(p, a, c.Agora);
    // "QUOREL-SIM-1.0" is 14 characters long. Swapping in the recorded verAplic is the only edit
    // made before comparing.
    r.replace(r.find("QUOREL-SIM-1.0"), 14, c.VerAplic);
    EXPECT_EQ(r, Arquivo(c.Arquivo));
  }
}

TEST(SefazSimResposta, RejectsWhatARealServerWouldNotTake) {
  // Text that is not XML, and a body element that is no known request, are both not recognised.
  EXPECT_FALSE(ReconhecerPedido("não é xml").Reconhecido);
  EXPECT_FALSE(ReconhecerPedido(Envelope("", "<outroMsg/>")).Reconhecido);
  // Schema failure (no tpAmb) and an unsupported version answer with their cStat, not with 107.
  const TPedidoStatus semAmb = ReconhecerPedido(
      Envelope("", "<nfeDadosMsg><consStatServ versao=\"4.00\"><cUF>35</cUF></consStatServ></nfeDadosMsg>"));
  // A request that is recognised but invalid is still answered, with the cStat of its error.
  EXPECT_NE(MontarResposta(semAmb, {}, "x").find("<cStat>215</cStat>"), std::string::npos);
  const TPedidoStatus v2 = ReconhecerPedido(Envelope(
      "", "<nfeDadosMsg><consStatServ versao=\"2.00\"><tpAmb>1</tpAmb></consStatServ></nfeDadosMsg>"));
  EXPECT_NE(MontarResposta(v2, {}, "x").find("<cStat>239</cStat>"), std::string::npos);
  // A SOAP 1.1 request is answered in SOAP 1.1.
  const TPedidoStatus s11 = ReconhecerPedido(
      Envelope("", "<nfeDadosMsg><consStatServ versao=\"4.00\"><tpAmb>1</tpAmb></consStatServ></nfeDadosMsg>",
               NsSoap11));
  // The request's envelope namespace is kept so the reply can use it.
  EXPECT_EQ(s11.NsEnvelope, NsSoap11);
  // A SOAP 1.1 fault carries its text in faultstring.
  EXPECT_NE(MontarFalhaSoap(NsSoap11, "x").find("<faultstring>x</faultstring>"), std::string::npos);
}

// GET <path>?wsdl: the path names the layout as the authorisers name their services, and the WSDL
// served is the service as the product knows it (official, or the peers' for NF3e, BP-e and DC-e) by
// the product's own reading of it (another namespace when asked).
TEST(SefazSimWsdl, ThePathNamesTheLayoutAndItsWsdlIsTheOfficialOne) {
  struct Caso {
    const char* caminho;
    const char* id;  // empty: no layout
    const char* servico;
    const char* versao;
  };
  // Paths are accepted in several authorisers' spellings and letter cases. An unrelated service
  // and the root map to no layout.
  const Caso casos[] = {
      {"/ws/NfeStatusServico/NfeStatusServico4.asmx", "nfe400", "NfeStatusServico", "4.00"},
      {"/nfce/NFeStatusServico4", "nfe400", "NfeStatusServico", "4.00"},
      {"/ws/nfestatusservico2.asmx", "nfe310", "NfeStatusServico", "3.10"},
      {"/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx", "cte400", "CTeStatusServico", "4.00"},
      {"/ws/ctestatusservico/CteStatusServico.asmx", "cte300", "CTeStatusServico", "3.00"},
      {"/mdfe/MDFeStatusServico", "mdfe300", "MDFeStatusServico", "3.00"},
      {"/WS/NFComStatusServico/NFComStatusServico.asmx", "nfcom100", "NFComStatusServico", "1.00"},
      {"/ws/nf3eStatusServico/nf3eStatusServico.asmx", "nf3e100", "NF3eStatusServico", "1.00"},
      {"/bpe/services/BPeStatusServico", "bpe100", "BPeStatusServico", "1.00"},
      {"/dce/DCeStatusServico", "dce100", "DCeStatusServico", "1.00"},
      {"/ws/NfeAutorizacao4.asmx", "", "", ""},
      {"/", "", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caminho);
    const std::optional<TLeiaute> l = LeiauteDoCaminho(c.caminho);
    // An empty id means the path must map to no layout.
    ASSERT_EQ(l.has_value(), *c.id != '\0');
    if (!l) continue;
    EXPECT_EQ(l->Id, c.id);
    // The official facts for the service and version are the reference the served WSDL is compared
    // with.
    const TFatosWsdl oficial = *FatosWsdl(c.servico, c.versao);
    EXPECT_EQ(DiferencasWsdl(oficial, LerWsdl(MontarWsdl(*l, "https://127.0.0.1/x"))),
              std::vector<std::string>{});
    const TWsdlLido outro = LerWsdl(MontarWsdl(*l, "https://127.0.0.1/x", "http://outro/ns"));
    EXPECT_EQ(outro.TargetNamespace, "http://outro/ns");
    // With another target namespace the facts must differ, which shows the comparison does look at
    // namespaces.
    EXPECT_FALSE(DiferencasWsdl(oficial, outro).empty());
  }
  // A rule can choose the same namespace, through wsdlns.
  EXPECT_EQ(LerRegra("caminho=/cte/* wsdlns=http://outro/ns").Acao.WsdlNamespace.value_or(""),
            "http://outro/ns");
}

TEST(SefazSimProcesso, PrintsItsPortAndStopsAtTheTimeLimit) {
  // LimiteSegundos 0.3 reaches the simulator as "0.300000", so it must end by itself well within
  // the 10 s wait.
  teste::TSimuladorSefaz sim({.LimiteSegundos = 0.3});
  EXPECT_GT(sim.Porta(), 0);
  EXPECT_TRUE(sim.EsperarFim(10));
  // Having ended on its time limit, the simulator reports exit status 0.
  EXPECT_EQ(sim.Parar(), 0);
  // No request was sent, so nothing was recorded.
  EXPECT_TRUE(sim.Requisicoes().empty());
}

// A stop that arrives while the server is still starting must not be lost.
TEST(SefazSimProcesso, StopsWhenAskedRightAfterStarting) {
  // The start is repeated 20 times because a stop lost during start-up would show up only now and
  // then.
  for (int i = 0; i < 20; ++i) {
    teste::TSimuladorSefaz sim;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(sim.Parar(), 0);
    // The 5 s bound is below the 10 s that TSimuladorSefaz::Parar grants, so a SIGTERM that went
    // unheeded fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
  }
}

// A client that keeps TLS sessions (curl asking several addresses at once does) offers one on its next
// connection; the server demanding client certificates must take it, not end the handshake.
TEST(SefazSimProcesso, AClientResumingASessionIsServed) {
  teste::TSimuladorSefaz sim;
  const UniqueCURLSH sessoes(curl_share_init());
  ASSERT_TRUE(sessoes);
  // The share object keeps TLS sessions across both handles, so the second handle can offer the
  // first one's session.
  ASSERT_EQ(curl_share_setopt(sessoes.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION), CURLSHE_OK);
  const std::string pki = teste::TSimuladorSefaz::PastaPki(), cert = pki + "/client.crt",
                    chave = pki + "/client.key";
  for (const char* vez : {"first connection", "resumed connection"}) {
    SCOPED_TRACE(vez);
    const UniqueCURL h = NovoHandleCurl();
    QUOREL_CURLOPT(h.get(), CURLOPT_URL, sim.Url("/ws/NFeStatusServico4.asmx").c_str());
    QUOREL_CURLOPT(h.get(), CURLOPT_SHARE, sessoes.get());
    // Each handle must open a new connection, so the second pass does a new handshake offering the
    // kept session instead of reusing the socket.
    QUOREL_CURLOPT(h.get(), CURLOPT_FORBID_REUSE, 1L);
    // Only the handshake with the client certificate is under test, not the server's identity.
    QUOREL_CURLOPT(h.get(), CURLOPT_SSL_VERIFYPEER, 0L);
    QUOREL_CURLOPT(h.get(), CURLOPT_SSLCERT, cert.c_str());
    QUOREL_CURLOPT(h.get(), CURLOPT_SSLKEY, chave.c_str());
    QUOREL_CURLOPT(h.get(), CURLOPT_NOBODY, 1L);  // only the handshake is at stake
    // A handshake that the server ended would make this transfer fail on the resumed pass.
    ASSERT_EQ(curl_easy_perform(h.get()), CURLE_OK);
  }
  EXPECT_EQ(sim.Parar(), 0);
}

}  // namespace
}  // namespace quorel::sim
