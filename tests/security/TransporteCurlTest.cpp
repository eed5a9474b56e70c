// The HTTPS transport over real TLS against the local SEFAZ simulator: client certificates (PKCS#12 and
// a SoftHSM2 token key), refusals, reply rules, time-outs, server verification, the internet settings,
// a real proxy, and what reaches the wire.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pkcs12.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <stop_token>
#include <thread>

#include "security/THTTPReqResp.h"
#include "security/TMaterialTLS.h"
#include "security/TZeltHTTPReqResp.h"
#include "security/TransferenciaCurl.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MaterialAssinatura.h"
#include "tests/support/PKI.h"
#include "tests/support/ProxyLocal.h"
#include "tests/support/SimuladorSefaz.h"

namespace quorel {
namespace {

using teste::PKI;
using teste::TSimuladorSefaz;

// Both the SOAPAction header and the action parameter of Content-Type are built from this value.
// The wire checks compare against it.
const std::string AcaoNFe4 = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";

// An NF-e 4.00 status envelope; the xObs-free request carries one non-ASCII character to show the body
// goes out as UTF-8 exactly once.
std::string EnvelopeNFe4(const std::string& cUF = "35") {
  // The concurrent test passes cUF values 31 to 34, so each thread can recognise its own reply.
  return R"(<?xml version="1.0" encoding="UTF-8"?><soap12:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soap12="http://www.w3.org/2003/05/soap-envelope"><soap12:Body><nfeDadosMsg xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4"><!-- São Luís --><consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cUF>)" +
         cUF + "</cUF><xServ>STATUS</xServ></consStatServ></nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

// Reads a PKCS#12 file from the test PKI with the fixed test password. The certificate, the key
// and each chain certificate move into the returned TMaterialTLS.
std::unique_ptr<TMaterialTLS> MaterialDePfx(const std::string& nome) {
  const std::string bytes = teste::LerArquivo(PKI(nome));
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  UniquePKCS12 p12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  // An unreadable or wrongly keyed file throws before any TMaterialTLS is created.
  if (!p12 || PKCS12_parse(p12.get(), "senha123", &chave, &cert, &ca) != 1)
    throw std::runtime_error("PFX de teste ilegível: " + nome);
  auto m = std::make_unique<TMaterialTLS>();
  m->Certificado.reset(cert);
  m->Chave.reset(chave);
  // sk_X509_value does not add a reference, so each certificate's ownership passes to Cadeia.
  // sk_X509_free then frees only the stack. When there is no chain, ca is null, sk_X509_num
  // returns -1 and the loop does not run.
  for (int i = 0; i < sk_X509_num(ca); ++i) m->Cadeia.emplace_back(sk_X509_value(ca, i));
  sk_X509_free(ca);
  return m;
}

// Each test gets its own settings file (absent unless the test writes it) and a client certificate.
class TransporteTest : public ::testing::Test {
 protected:
  void SetUp() override { FMaterial = MaterialDePfx("client-aes.pfx"); }

  // The file sits in the test's own temporary folder and does not exist until
  // EscreverConfiguracoes writes it.
  std::filesystem::path Configuracoes() const { return FPasta / "internet-settings.ini"; }

  // The write goes through a callback and is then saved. Several tests write after the transport
  // was created, so the file is read again at the next post.
  void EscreverConfiguracoes(const std::function<void(TConfiguracoesInternet&)>& f) const {
    TConfiguracoesInternet c(Configuracoes());
    f(c);
    c.Gravar();
  }

  // A SOAP transport set up as the configured back end sets it.
  std::unique_ptr<THTTPReqResp> Soap(const std::string& url, int timeOut = 5000,
                                     const TMaterialTLS* material = nullptr) {
    // The one time-out value is applied to each of the three phases: connect, send and receive.
    auto t = std::make_unique<THTTPReqResp>();
    t->Transporte().SetArquivoConfiguracoes(Configuracoes());
    t->Transporte().SetMaterialTLS(material ? material : FMaterial.get());
    t->SetConnectTimeout(timeOut);
    t->SetSendTimeout(timeOut);
    t->SetReceiveTimeout(timeOut);
    t->SetSoapAction(AcaoNFe4);
    t->SetContentType("application/soap+xml; charset=utf-8; action=\"" + AcaoNFe4 + "\"");
    t->SetURL(url);
    return t;
  }

  // FTemporaria is declared before FPasta, so the folder exists by the time FPasta is initialised
  // from it.
  teste::TPastaTemporaria FTemporaria;
  const std::filesystem::path FPasta = FTemporaria.Caminho();
  std::unique_ptr<TMaterialTLS> FMaterial;
};

// A refused client certificate may appear as any of these libcurl codes, depending on where in the
// exchange the refusal is noticed. The tests therefore accept the set rather than one code.
bool RecusaDeCertificado(int codigo) {
  return std::set<int>{35, 55, 56, 58, 60}.count(codigo) == 1;
}

TEST_F(TransporteTest, PostsWithThePkcs12CertificateAndTheWireCarriesHeadersAndBody) {
  TSimuladorSefaz sim;
  auto t = Soap(sim.Url("/ws/NFeStatusServico4.asmx"));
  std::string resp;
  t->Execute(EnvelopeNFe4(), resp);
  EXPECT_NE(resp.find("<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"),
            std::string::npos);
  EXPECT_NE(resp.find("<cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo><cUF>35</cUF>"),
            std::string::npos);
  EXPECT_EQ(t->HTTPResultCode(), 200);
  EXPECT_EQ(t->InternalErrorCode(), 0);

  const auto pedidos = sim.Requisicoes();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Metodo, "POST");
  EXPECT_EQ(pedidos[0].Caminho, "/ws/NFeStatusServico4.asmx");
  EXPECT_EQ(pedidos[0].Cabecalho("Content-Type"),
            "application/soap+xml; charset=utf-8; action=\"" + AcaoNFe4 + "\"");
  EXPECT_EQ(pedidos[0].Cabecalho("SOAPAction"), "\"" + AcaoNFe4 + "\"");
  // No Expect header reaches the wire, so the body goes out without waiting for a 100-continue.
  EXPECT_EQ(pedidos[0].Cabecalho("Expect"), "");
  EXPECT_EQ(pedidos[0].Corpo, EnvelopeNFe4());  // the UTF-8 bytes, encoded once
  // The client subject comes from the PFX. Its non-ASCII locality shows the subject arrives as
  // UTF-8.
  EXPECT_NE(pedidos[0].SujeitoCliente.find("CN=EMPRESA MODELO LTDA:12345678000195"), std::string::npos);
  EXPECT_NE(pedidos[0].SujeitoCliente.find("L=São Paulo"), std::string::npos);
}

// A service's "?wsdl" goes out as a GET with the same client certificate; any reply comes back, a 404
// page included, for the caller to judge.
TEST_F(TransporteTest, GetsWithTheClientCertificateAndReturnsEveryReply) {
  TSimuladorSefaz sim;
  TTransporteCurl t;
  t.SetArquivoConfiguracoes(Configuracoes());
  t.SetMaterialTLS(FMaterial.get());
  t.SetTempos(5000, 5000, 5000);
  // Obter sends a GET with an empty list of extra headers. A 404 comes back as a response with its
  // reason phrase; it is not thrown.
  const TRespostaHTTP wsdl = t.Obter(sim.Url("/ws/NFeStatusServico4.asmx?wsdl"), {});
  EXPECT_EQ(wsdl.Status, 200);
  EXPECT_EQ(wsdl.TipoConteudo, "text/xml; charset=utf-8");
  EXPECT_NE(wsdl.Corpo.find("targetNamespace=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\""),
            std::string::npos);
  const TRespostaHTTP semWsdl = t.Obter(sim.Url("/ws/NfeAutorizacao4.asmx?wsdl"), {});
  EXPECT_EQ(semWsdl.Status, 404);
  EXPECT_EQ(semWsdl.Frase, "Not Found");

  const auto pedidos = sim.Requisicoes();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0].Metodo, "GET");
  EXPECT_EQ(pedidos[0].Caminho, "/ws/NFeStatusServico4.asmx?wsdl");
  EXPECT_EQ(pedidos[0].Corpo, "");
  EXPECT_NE(pedidos[0].SujeitoCliente.find("CN=EMPRESA MODELO LTDA:12345678000195"), std::string::npos);
}

TEST_F(TransporteTest, PostsWithTheTokenKey) {
  TSimuladorSefaz sim;
  teste::TTokenTeste token;
  TMaterialTLS material;
  // The certificate is duplicated and the key's reference count is raised before the unique owners
  // take them, so the token keeps its own references. The intermediate is added so the server can
  // build the chain.
  material.Certificado.reset(X509_dup(token.Certificado()));
  EVP_PKEY_up_ref(token.Chave());
  material.Chave.reset(token.Chave());
  material.Cadeia.push_back(teste::LerCertificadoPEM(PKI("inter.crt")));
  auto t = Soap(sim.Url(), 5000, &material);
  std::string resp;
  t->Execute(EnvelopeNFe4(), resp);
  EXPECT_NE(resp.find("<cStat>107</cStat>"), std::string::npos);
  ASSERT_EQ(sim.Requisicoes().size(), 1u);
  EXPECT_NE(sim.Requisicoes()[0].SujeitoCliente.find("CN=EMPRESA TOKEN LTDA"), std::string::npos);
}

TEST_F(TransporteTest, ServerRefusesAMissingOrExpiredClientCertificate) {
  const auto vencido = MaterialDePfx("expired.pfx");
  // Each case runs with no TLS cap and with TLS 1.2 at most, because the refusal reaches the
  // client at different points under each.
  for (const char* tlsMax : {"", "1.2"}) {
    TSimuladorSefaz sim({.TlsMax = tlsMax});
    for (const TMaterialTLS* material :
         {static_cast<const TMaterialTLS*>(nullptr), static_cast<const TMaterialTLS*>(vencido.get())}) {
      SCOPED_TRACE(std::string("tls-max=") + tlsMax + (material ? " vencido" : " sem certificado"));
      auto t = Soap(sim.Url());
      t->Transporte().SetMaterialTLS(material);
      std::string resp;
      try {
        t->Execute(EnvelopeNFe4(), resp);
        ADD_FAILURE() << "post accepted without a valid client certificate";
      } catch (const ESOAPHTTPException& e) {
        EXPECT_TRUE(RecusaDeCertificado(t->InternalErrorCode()))
            << t->InternalErrorCode() << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(" - URL:" + sim.Url() + " - SOAPAction:" + AcaoNFe4),
                  std::string::npos)
            << e.what();
        // No HTTP exchange happened, so the HTTP code stays 0, and the simulator below records no
        // request.
        EXPECT_EQ(t->HTTPResultCode(), 0);
      }
    }
    EXPECT_TRUE(sim.Requisicoes().empty());
  }
}

TEST_F(TransporteTest, ReplyRules) {
  // Each rule ties a path to a status or a kind of broken reply that the simulator produces.
  TSimuladorSefaz sim(
      {.Regras = {"caminho=/404 http=404", "caminho=/503 http=503", "caminho=/fault falha=soap",
                  "caminho=/html falha=html", "caminho=/texto falha=texto",
                  "caminho=/html500 falha=html http=500", "caminho=/202 http=202 cstat=108"}});
  struct TCaso {
    const char* Caminho;
    long Status;
    const char* Erro;     // expected in the message; null = the body is delivered
    const char* NoCorpo;  // expected in what was delivered
  };
  const TCaso casos[] = {
      {"/404", 404, "Not Found (404) - '", nullptr},
      {"/503", 503, "Service Unavailable (503) - '", nullptr},
      {"/fault", 500, nullptr, "<soap:Fault>"},
      {"/202", 202, nullptr, "<cStat>108</cStat>"},
      {"/html", 200,
       "Received content of invalid Content-Type setting: text/html; charset=utf-8 - SOAP expects "
       "\"text/xml\"",
       "<html>"},
      {"/texto", 200, "Received content of invalid Content-Type setting: text/plain", "Falha simulada"},
      {"/html500", 500, "Received content of invalid Content-Type setting: text/html", "<html>"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Caminho);
    auto t = Soap(sim.Url(c.Caminho));
    std::string resp;
    try {
      t->Execute(EnvelopeNFe4(), resp);
      EXPECT_EQ(c.Erro, nullptr) << "no error raised";
    } catch (const ESOAPHTTPException& e) {
      ASSERT_NE(c.Erro, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Erro), std::string::npos) << e.what();
      // For statuses of 300 and above, except 500, the message quotes the URL. A 500 carrying a
      // SOAP fault is delivered as a body instead.
      if (c.Status >= 300 && c.Status != 500) {
        EXPECT_NE(std::string(e.what()).find("'" + sim.Url(c.Caminho) + "'"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(t->HTTPResultCode(), c.Status);
    if (c.NoCorpo) {
      EXPECT_NE(resp.find(c.NoCorpo), std::string::npos) << resp;
    } else {
      // When no body is expected, nothing is written into resp.
      EXPECT_TRUE(resp.empty());
    }
  }
}

// Every failed post raises with what the transport learned, as fields: libcurl's code, the HTTP
// status, the alert the server sent and how far the exchange got.
TEST_F(TransporteTest, FailuresCarryTheTransportFacts) {
  const auto vencido = MaterialDePfx("expired.pfx");
  // With TLS capped at 1.2, the expired client certificate is refused during the handshake. The
  // server sends alert 45, certificate_expired in TLS.
  TSimuladorSefaz sim({.Regras = {"caminho=/404 http=404", "caminho=/mudo falha=silencio"}, .TlsMax = "1.2"});
  struct TCaso {
    const char* Nome;
    std::string Url;
    const TMaterialTLS* Material;
    std::set<int> Codigos;
    int HTTP;
    TFaseTransporte Fase;
    int Alerta;  // -1 none
  };
  // Nothing listens on port 1, so the post fails with code 7 in the connection phase. A 404
  // finishes the exchange and carries code 0.
  const TCaso casos[] = {
      {"conexao recusada", "https://127.0.0.1:1/ws", FMaterial.get(), {7}, 0, TFaseTransporte::ftConexao, -1},
      {"certificado do cliente vencido",
       sim.Url(),
       vencido.get(),
       {35, 56, 60},
       0,
       TFaseTransporte::ftTLS,
       45},
      {"http 404", sim.Url("/404"), FMaterial.get(), {0}, 404, TFaseTransporte::ftConcluida, -1},
      {"servidor mudo", sim.Url("/mudo"), FMaterial.get(), {28}, 0, TFaseTransporte::ftRecepcao, -1},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The 500 ms time-out keeps the silent-server case short; it ends with code 28 in the
    // reception phase.
    auto t = Soap(c.Url, 500, c.Material);
    std::string resp;
    try {
      t->Execute(EnvelopeNFe4(), resp);
      ADD_FAILURE() << "post accepted";
    } catch (const ESOAPHTTPException& e) {
      const TFatosTransporte* f = FatosTransporte(e);
      ASSERT_NE(f, nullptr) << e.what();
      EXPECT_EQ(c.Codigos.count(f->CodigoCurl), 1u) << f->CodigoCurl << ": " << e.what();
      EXPECT_EQ(f->CodigoHTTP, c.HTTP);
      EXPECT_EQ(f->Fase, c.Fase) << static_cast<int>(f->Fase) << ": " << e.what();
      EXPECT_EQ(f->AlertaTLS, c.Alerta) << e.what();
      EXPECT_EQ(f->CodigoCurl, t->InternalErrorCode());
    }
  }
}

TEST_F(TransporteTest, AnHtmlReplyDoesNotPoisonTheNextPost) {
  // The rule n=1 breaks only the first request. The second post, on the same transport, must then
  // succeed.
  TSimuladorSefaz sim({.Regras = {"n=1 falha=html"}});
  auto t = Soap(sim.Url());
  std::string resp;
  EXPECT_THROW(t->Execute(EnvelopeNFe4(), resp), ESOAPHTTPException);
  resp.clear();
  t->Execute(EnvelopeNFe4(), resp);
  EXPECT_NE(resp.find("<cStat>107</cStat>"), std::string::npos);
}

TEST_F(TransporteTest, BrokenRepliesFailWithTheTransportCode) {
  TSimuladorSefaz sim(
      {.Regras = {"caminho=/reset falha=reset", "caminho=/tls falha=tls", "caminho=/truncado falha=truncado",
                  "caminho=/enorme falha=enorme tamanho=17M"}});
  struct TCaso {
    const char* Caminho;
    std::set<int> Codigos;
    const char* Texto;
  };
  const TCaso casos[] = {
      {"/reset", {52, 55, 56}, nullptr},
      {"/tls", {35, 52, 56}, nullptr},
      {"/truncado", {18}, nullptr},
      {"/enorme", {23}, "Resposta maior que o limite de 16777216 bytes"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Caminho);
    auto t = Soap(sim.Url(c.Caminho));
    std::string resp;
    try {
      t->Execute(EnvelopeNFe4(), resp);
      ADD_FAILURE() << "broken reply accepted";
    } catch (const ESOAPHTTPException& e) {
      EXPECT_EQ(c.Codigos.count(t->InternalErrorCode()), 1u) << t->InternalErrorCode() << ": " << e.what();
      if (c.Texto) {
        EXPECT_NE(std::string(e.what()).find(c.Texto), std::string::npos) << e.what();
      }
      EXPECT_NE(std::string(e.what()).find(" - URL:" + sim.Url(c.Caminho)), std::string::npos) << e.what();
    }
  }
}

TEST_F(TransporteTest, TimeOutBoundsASilentServer) {
  TSimuladorSefaz sim({.Regras = {"falha=silencio"}});
  auto t = Soap(sim.Url(), 500);
  std::string resp;
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_THROW(t->Execute(EnvelopeNFe4(), resp), ESOAPHTTPException);
  const auto gasto = std::chrono::steady_clock::now() - inicio;
  EXPECT_EQ(t->InternalErrorCode(), 28);       // CURLE_OPERATION_TIMEDOUT
  // With 500 ms per phase, three phases stay within 1.5 s; 10 s leaves room for a slow machine.
  EXPECT_LT(gasto, std::chrono::seconds(10));  // bounded by the three phases, never the server's will
}

// A stop request ends a post waiting on a silent server at once, told as a stop (never as the
// time-out it would otherwise reach), and refuses a post asked for after it without any traffic.
TEST_F(TransporteTest, AStopEndsThePostUnderWayAndRefusesTheNext) {
  TSimuladorSefaz sim({.Regras = {"falha=silencio"}});
  // The 120000 ms time-out is far beyond the test's waits, so only the stop can end this post.
  auto t = Soap(sim.Url(), 120000);
  std::stop_source parada;
  t->Transporte().SetParada(parada.get_token());
  auto post = std::async(std::launch::async, [&] {
    std::string resp;
    t->Execute(EnvelopeNFe4(), resp);
  });
  // Waiting until the simulator has the request ensures the stop lands while the reply is awaited,
  // the reception phase checked below.
  ASSERT_TRUE(sim.EsperarRequisicoes(1, std::chrono::seconds(60)));
  parada.request_stop();
  try {
    post.get();
    ADD_FAILURE() << "a stopped post returned";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_NE(std::string(e.what()).find(kMsgTransferenciaCancelada), std::string::npos) << e.what();
    ASSERT_NE(FatosTransporte(e), nullptr);
    EXPECT_TRUE(FatosTransporte(e)->Cancelada);
    EXPECT_EQ(FatosTransporte(e)->Fase, TFaseTransporte::ftRecepcao);
  }
  std::string resp;
  // The stop source stays stopped. The next post is refused during preparation, before any
  // connection, which is why the server still counts one request.
  EXPECT_THROW(t->Execute(EnvelopeNFe4(), resp), ESOAPHTTPException);
  EXPECT_TRUE(t->Transporte().UltimosFatos().Cancelada);
  EXPECT_EQ(t->Transporte().UltimosFatos().Fase, TFaseTransporte::ftPreparo);
  EXPECT_EQ(sim.Requisicoes().size(), 1u) << "the post asked for after the stop reached the server";
}

// Each phase has the time-out, not the whole post their sum: a reply later than the time-out after
// the request was sent is a time-out even when connecting took no time at all.
TEST_F(TransporteTest, AReplyLaterThanTheTimeOutAfterSendingIsATimeOut) {
  struct TCaso {
    int AtrasoMs;
    bool Chega;
  };
  constexpr int kTempo = 2000;
  // The second delay is 2000 * 2 + 1000 = 5000 ms. That is past the 2000 ms reception time-out but
  // under the 6000 ms sum of three phases, so only a per-phase time-out catches it.
  for (const TCaso& c : {TCaso{200, true}, TCaso{kTempo * 2 + kTempo / 2, false}}) {
    SCOPED_TRACE("atraso=" + std::to_string(c.AtrasoMs));
    TSimuladorSefaz sim({.Regras = {"atraso=" + std::to_string(c.AtrasoMs)}});
    auto t = Soap(sim.Url(), kTempo);
    std::string resp;
    try {
      t->Execute(EnvelopeNFe4(), resp);
      EXPECT_TRUE(c.Chega) << "a reply " << c.AtrasoMs << " ms late was accepted";
    } catch (const ESOAPHTTPException& e) {
      EXPECT_FALSE(c.Chega) << e.what();
      EXPECT_EQ(t->InternalErrorCode(), 28);  // CURLE_OPERATION_TIMEDOUT
      EXPECT_NE(std::string(e.what()).find("nenhuma resposta completa 2000 ms após o envio do pedido"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST_F(TransporteTest, VerificationWithTheTestCaPassesAndWithAWrongCaFails) {
  TSimuladorSefaz sim;
  auto t = Soap(sim.Url());
  std::string resp;
  // The test PKI's bundle verifies the simulator. Pointing at a lone leaf certificate instead
  // fails verification with code 60.
  t->Transporte().SetCABundle(PKI("ca-bundle.pem"));
  t->Execute(EnvelopeNFe4(), resp);
  EXPECT_NE(resp.find("<cStat>107</cStat>"), std::string::npos);

  t->Transporte().SetCABundle(PKI("client2.crt"));  // a leaf, not the server's chain
  EXPECT_THROW(t->Execute(EnvelopeNFe4(), resp), ESOAPHTTPException);
  EXPECT_EQ(t->InternalErrorCode(), 60);

  // The bundle may also come from the internet settings.
  t->Transporte().SetCABundle("");
  // With the transport's own bundle emptied, the bundle named in the settings file is used, and it
  // fails the same way.
  EscreverConfiguracoes([](TConfiguracoesInternet& c) {
    c.EscreverTexto(TConfiguracoesInternet::SecaoQuorel, "CABundle", PKI("client2.crt"));
  });
  EXPECT_THROW(t->Execute(EnvelopeNFe4(), resp), ESOAPHTTPException);
  EXPECT_EQ(t->InternalErrorCode(), 60);
}

TEST_F(TransporteTest, OfflineSettingFailsEveryPostBeforeAnyTraffic) {
  TSimuladorSefaz sim;
  EscreverConfiguracoes([](TConfiguracoesInternet& c) {
    // GlobalUserOffline=1 makes every post fail before any traffic, so the simulator records
    // nothing.
    c.EscreverInteiro(TConfiguracoesInternet::SecaoInternetSettings, "GlobalUserOffline", 1);
  });
  auto t = Soap(sim.Url());
  std::string resp;
  try {
    t->Execute(EnvelopeNFe4(), resp);
    ADD_FAILURE() << "post sent while offline";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_NE(
        std::string(e.what()).find("Modo offline ativado nas configurações de internet (GlobalUserOffline=1"),
        std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(sim.Requisicoes().empty());
}

TEST_F(TransporteTest, TlsBelow12OnlyWhenTheSettingsAllowIt) {
  TSimuladorSefaz sim({.TlsMax = "1.1"});
  auto t = Soap(sim.Url());
  std::string resp;
  EXPECT_THROW(t->Execute(EnvelopeNFe4(), resp), ESOAPHTTPException);
  // A server capped at TLS 1.1 is refused with code 35 until SecureProtocols in the settings
  // allows the older versions.
  EXPECT_EQ(t->InternalErrorCode(), 35);
  // What the window's browser-settings action writes: SSL 2.0, SSL 3.0 and TLS 1.0.
  EscreverConfiguracoes([](TConfiguracoesInternet& c) {
    c.EscreverInteiro(TConfiguracoesInternet::SecaoInternetSettings, "SecureProtocols", 168);
  });
  t->Execute(EnvelopeNFe4(), resp);
  EXPECT_NE(resp.find("<cStat>107</cStat>"), std::string::npos);
}

TEST_F(TransporteTest, InvalidUrlIsRefusedBeforePosting) {
  THTTPReqResp t;
  try {
    t.SetURL("ftp://127.0.0.1/ws");
    ADD_FAILURE() << "ftp accepted";
  } catch (const ESOAPHTTPException& e) {
    // The scheme is checked by SetURL itself; the next line shows the check ignores letter case.
    EXPECT_STREQ(e.what(), "Invalid url 'ftp://127.0.0.1/ws' - only supports 'http' and 'https' schemes");
  }
  EXPECT_NO_THROW(t.SetURL("HTTPS://127.0.0.1:1/ws"));
}

TEST_F(TransporteTest, ConcurrentPostsOnSeparateTransports) {
  TSimuladorSefaz sim;
  std::vector<std::thread> threads;
  std::vector<std::string> respostas(4);
  for (std::size_t i = 0; i < respostas.size(); ++i) {
    threads.emplace_back([&, i] {
      auto t = Soap(sim.Url());
      // Each thread has its own transport and its own cUF from 31 to 34. respostas[i] keeps the
      // last of its three replies, and 4 threads times 3 posts gives 12 requests.
      for (int n = 0; n < 3; ++n) t->Execute(EnvelopeNFe4(std::to_string(31 + i)), respostas[i]);
    });
  }
  for (auto& th : threads) th.join();
  for (std::size_t i = 0; i < respostas.size(); ++i)
    EXPECT_NE(respostas[i].find("<cUF>" + std::to_string(31 + i) + "</cUF>"), std::string::npos);
  EXPECT_EQ(sim.Requisicoes().size(), 12u);
}

TEST_F(TransporteTest, PostsThroughARealProxyAndKeepsItsCredentialsFromTheServer) {
  TSimuladorSefaz sim;
  teste::TProxyLocal proxy(FPasta, sim.Porta());
  // The environment points at port 1, where nothing listens. Had it been used, the first post
  // would have failed.
  setenv("https_proxy", "http://127.0.0.1:1", 1);  // never consulted
  setenv("HTTPS_PROXY", "http://127.0.0.1:1", 1);
  auto t = Soap(sim.Url());
  std::string resp;
  t->Execute(EnvelopeNFe4(), resp);  // direct, the environment notwithstanding

  t->SetProxy(proxy.Endereco());
  t->SetUserName("usuario");
  t->SetPassword("senha");
  t->Execute(EnvelopeNFe4(), resp);
  EXPECT_NE(resp.find("<cStat>107</cStat>"), std::string::npos);

  // The system proxy of the internet settings, with the configured credentials.
  t->SetProxy("");
  // With the explicit proxy cleared, the proxy from the settings file is used, still with the
  // credentials set on the transport.
  EscreverConfiguracoes([&](TConfiguracoesInternet& c) {
    c.EscreverInteiro(TConfiguracoesInternet::SecaoInternetSettings, "ProxyEnable", 1);
    c.EscreverTexto(TConfiguracoesInternet::SecaoInternetSettings, "ProxyServer", proxy.Endereco());
  });
  t->Execute(EnvelopeNFe4(), resp);

  t->SetPassword("errada");
  EXPECT_THROW(t->Execute(EnvelopeNFe4(), resp), ESOAPHTTPException);
  EXPECT_EQ(t->InternalErrorCode(), 56);  // CONNECT refused by the proxy
  // The proxy refuses the CONNECT, so no HTTP reply arrives from the server.
  EXPECT_EQ(t->HTTPResultCode(), 0);

  // Three posts reached the server: direct, through the explicit proxy and through the settings
  // proxy. The post with the wrong password never did, and no credential header was passed on to
  // the server.
  const auto pedidos = sim.Requisicoes();
  ASSERT_EQ(pedidos.size(), 3u);
  for (const auto& p : pedidos) {
    EXPECT_EQ(p.Cabecalho("Authorization"), "");
    EXPECT_EQ(p.Cabecalho("Proxy-Authorization"), "");
  }
}

// --- the libCapicom client ---

TEST_F(TransporteTest, ZeltClientSendsItsHeadersAndKeepsTheCodes) {
  TSimuladorSefaz sim({.Regras = {"caminho=/404 http=404", "caminho=/vazio falha=vazio"}});
  // The libCapicom client uses the same transport but builds its own headers: charset appended to
  // the MIME type, Accept-Charset, and a Host that carries the port.
  TZeltHTTPReqResp c;
  c.Transporte().SetArquivoConfiguracoes(Configuracoes());
  c.SetCertificado(FMaterial.get());
  c.SetTimeOut(5000);
  c.SetMimeType("application/soap+xml");
  c.SetSoapAction(AcaoNFe4);
  c.SetUrl(sim.Url());
  EXPECT_NE(c.Execute(EnvelopeNFe4()).find("<cStat>107</cStat>"), std::string::npos);
  const auto p = sim.Requisicoes().at(0);
  EXPECT_EQ(p.Cabecalho("Content-Type"), "application/soap+xml; charset=utf-8");
  EXPECT_EQ(p.Cabecalho("Accept-Charset"), "utf-8");
  EXPECT_EQ(p.Cabecalho("SOAPAction"), "\"" + AcaoNFe4 + "\"");
  EXPECT_EQ(p.Cabecalho("Host"), "127.0.0.1:" + std::to_string(sim.Porta()));

  c.SetUrl(sim.Url("/404"));  // the status is recorded, not judged
  // A 404 is returned as text with its status recorded. An empty reply raises with the status,
  // 200, in the message.
  EXPECT_NE(c.Execute(EnvelopeNFe4()).find("404"), std::string::npos);
  EXPECT_EQ(c.HTTPResultCode(), 404);

  c.SetUrl(sim.Url("/vazio"));
  try {
    c.Execute(EnvelopeNFe4());
    ADD_FAILURE() << "empty reply accepted";
  } catch (const EZeltHTTPReqResp& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro: Requisição não enviada.\r\n200 - ", 0), 0u) << e.what();
  }

  c.SetSoapAction("");
  c.SetUrl("https://127.0.0.1:1/ws");  // nothing listens on port 1
  try {
    c.Execute(EnvelopeNFe4());
    ADD_FAILURE() << "refused connection accepted";
  } catch (const EZeltHTTPReqResp& e) {
    // A refused connection raises with libcurl's code 7 and no HTTP status. Only the first three
    // posts reached the simulator.
    EXPECT_EQ(std::string(e.what()).rfind("Erro: Requisição não enviada.\r\n7 - ", 0), 0u) << e.what();
  }
  EXPECT_EQ(c.InternalErrorCode(), 7);
  EXPECT_EQ(c.HTTPResultCode(), 0);
  EXPECT_EQ(sim.Requisicoes().size(), 3u);
}

}  // namespace
}  // namespace quorel
