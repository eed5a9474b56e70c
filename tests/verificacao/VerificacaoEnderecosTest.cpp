// `servicos --verificar` below the command line: a reply or a failure judged, the requests spaced on
// an injected clock, and the whole road over real HTTPS with the test PKI's certificate to the local
// SEFAZ simulator serving a right WSDL, one of another namespace, an HTML page, 404 and 5xx, a server
// that never answers (the time-out ends it), one that refuses the certificate and an address where
// nothing listens.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "security/Curl.h"
#include "security/TTransporteCurl.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/PortaLocal.h"
#include "tests/support/SimuladorSefaz.h"
#include "verificacao/TComponentesVerificacao.h"
#include "verificacao/TVerificacaoEnderecos.h"

namespace quorel {
namespace {

using namespace std::chrono_literals;
using enum TSituacaoEndereco;

// Folder of the test PKI, given at build time; the client PFX and the server certificate below are
// read from it.
const std::string kPki = QUOREL_PKI_DIR;

// Official facts for NfeStatusServico 4.00; the expected details below quote their namespace and
// SOAP action.
const TFatosWsdl kNFe4 = *FatosWsdl("NfeStatusServico", "4.00");

// Minimal WSDL: the namespace ns, one operation nfeStatusServicoNF and a SOAP 1.2 binding whose
// soapAction is ns plus "/nfeStatusServicoNF". Another ns therefore changes both the namespace and
// the action, which is why the divergent case reports two mismatches.
std::string WsdlNFe4(const std::string& ns = kNFe4.Namespace) {
  return "<?xml version=\"1.0\"?><wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
         "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" targetNamespace=\"" +
         ns +
         "\"><wsdl:portType name=\"p\"><wsdl:operation name=\"nfeStatusServicoNF\"/></wsdl:portType>"
         "<wsdl:binding name=\"b\" type=\"p\"><soap12:binding "
         "transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
         "<wsdl:operation name=\"nfeStatusServicoNF\"><soap12:operation soapAction=\"" +
         ns + "/nfeStatusServicoNF\"/></wsdl:operation></wsdl:binding></wsdl:definitions>";
}

TEST(AvaliacaoEndereco, EveryReplyHasOneVerdict) {
  struct Caso {
    const char* nome;
    TRespostaHTTP resposta;
    bool comFatos;
    TSituacaoEndereco situacao;
    const char* detalhe;
  };
  // The status decides before the body does: 404 gives seNaoEncontrado, any 5xx gives
  // seErroServidor even with a SOAP body, and other non-200 codes such as 302 and 403 give seHttp.
  // A 200 is HTML when either the content type says so or the body opens as HTML under a text/xml
  // label. A body that is empty or cannot be compared is divergent, never ok.
  const Caso casos[] = {
      {"o WSDL oficial",
       {200, "OK", "text/xml; charset=utf-8", WsdlNFe4()},
       true,
       seOk,
       "nfeStatusServicoNF, SOAP 1.2"},
      {"outro namespace",
       {200, "OK", "text/xml", WsdlNFe4("http://outro/ns")},
       true,
       seDivergente,
       "namespace: esperado http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4, recebido "
       "http://outro/ns; "
       "ação SOAP 1.2: esperada "
       "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF, "
       "recebida http://outro/ns/nfeStatusServicoNF"},
      {"sem fatos para comparar",
       {200, "OK", "text/xml", WsdlNFe4()},
       false,
       seDivergente,
       "sem os fatos oficiais do WSDL deste serviço e versão para comparar"},
      {"corpo vazio", {200, "OK", "text/xml", ""}, true, seDivergente, "a resposta não é um WSDL"},
      {"página HTML",
       {200, "OK", "text/html; charset=utf-8", "<html><body>manutenção</body></html>"},
       true,
       seHtml,
       "página HTML em vez do WSDL (HTTP 200 OK)"},
      {"HTML dito XML",
       {200, "OK", "text/xml", "<!DOCTYPE html>\n<HTML><body/></HTML>"},
       true,
       seHtml,
       "página HTML em vez do WSDL (HTTP 200 OK)"},
      {"404", {404, "Not Found", "text/html", "<html/>"}, true, seNaoEncontrado, "HTTP 404 Not Found"},
      {"503",
       {503, "Service Unavailable", "text/html", "<html/>"},
       true,
       seErroServidor,
       "HTTP 503 Service Unavailable"},
      {"500 com falha SOAP",
       {500, "Internal Server Error", "application/soap+xml", "<Envelope/>"},
       true,
       seErroServidor,
       "HTTP 500 Internal Server Error"},
      {"redirecionamento", {302, "Found", "text/html", ""}, true, seHttp, "HTTP 302 Found"},
      {"403", {403, "Forbidden", "text/html", ""}, true, seHttp, "HTTP 403 Forbidden"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // With no facts, even the right WSDL cannot be ok: it falls to seDivergente with its own
    // detail.
    const TAvaliacaoEndereco a =
        AvaliarResposta(c.resposta, c.comFatos ? std::optional(kNFe4) : std::nullopt);
    EXPECT_EQ(a.Situacao, c.situacao);
    // CodigoHTTP echoes the reply's status whatever the verdict.
    EXPECT_EQ(a.CodigoHTTP, c.resposta.Status);
    EXPECT_EQ(a.Detalhe, c.detalhe);
    EXPECT_EQ(a.Ok(), c.situacao == seOk);
  }
}

TEST(AvaliacaoEndereco, AFailedRequestIsTlsOrUnreachable) {
  // Builds a transport failure from its phase, curl code and TLS alert; the alert defaults to -1
  // when a case gives none.
  const auto falha = [](TFaseTransporte fase, int curl, int alerta = -1) {
    TFatosTransporte f;
    f.Fase = fase;
    f.CodigoCurl = curl;
    f.AlertaTLS = alerta;
    return ETransporteCurl("falhou", f);
  };
  // A strict-mode refusal: the TLS phase and an abort by callback, with the server marked as
  // refused, and no TLS alert at all.
  TFatosTransporte recusado;
  recusado.Fase = TFaseTransporte::ftTLS;
  recusado.CodigoCurl = CURLE_ABORTED_BY_CALLBACK;
  recusado.Servidor.Recusado = true;
  struct Caso {
    const char* nome;
    EZeltDFeException erro;
    TSituacaoEndereco situacao;
  };
  // Phase and alert decide, not the curl code alone. A receive error carrying alert 42 still
  // counts as TLS, while a receive-phase time-out is unreachable. A plain EZeltDFeException with
  // no transport facts falls to unreachable.
  const Caso casos[] = {
      {"handshake", falha(TFaseTransporte::ftTLS, CURLE_SSL_CONNECT_ERROR, 48), seTls},
      {"certificado recusado depois do handshake", falha(TFaseTransporte::ftRecepcao, CURLE_RECV_ERROR, 42),
       seTls},
      {"servidor não comprovado (modo estrito)", ETransporteCurl("recusado", recusado), seTls},
      {"nome", falha(TFaseTransporte::ftResolucao, CURLE_COULDNT_RESOLVE_HOST), seInacessivel},
      {"conexão", falha(TFaseTransporte::ftConexao, CURLE_COULDNT_CONNECT), seInacessivel},
      {"tempo esgotado", falha(TFaseTransporte::ftRecepcao, CURLE_OPERATION_TIMEDOUT), seInacessivel},
      {"proxy", falha(TFaseTransporte::ftProxy, CURLE_PROXY), seInacessivel},
      {"sem fatos do transporte", EZeltDFeException("Invalid url 'ftp://x'"), seInacessivel},
  };
  for (const Caso& c : casos) {
    // Every failure, whatever its kind, must leave a non-empty detail for the report.
    const TAvaliacaoEndereco a = AvaliarFalha(c.erro);
    EXPECT_EQ(a.Situacao, c.situacao) << c.nome << ": " << a.Detalhe;
    EXPECT_FALSE(a.Detalhe.empty()) << c.nome;
  }
}

// Interval zero: as the later run with Intervalo 0 shows, Esperar is then never called.
TRitmoVerificacao SemPausa() {
  TRitmoVerificacao r;
  r.Intervalo = 0ms;
  return r;
}

// Local and Autorizador are the same. The service follows the family (CTeStatusServico for CTe,
// otherwise NfeStatusServico) at version 4.00, and facts are looked up for that pair, so a CTe
// line carries CTe facts.
TLinhaServico Linha(const std::string& local, const std::string& url, const std::string& familia = "NFe") {
  TLinhaServico l;
  l.Familia = familia;
  l.Local = l.Autorizador = local;
  l.Servico = familia == "CTe" ? "CTeStatusServico" : "NfeStatusServico";
  l.Versao = "4.00";
  l.URL = url;
  l.Fatos = FatosWsdl(l.Servico, l.Versao);
  return l;
}

// Requests spaced on an injected clock: a distinct URL is asked once, the next request leaves no
// sooner than the interval after the previous one ended (a wait shortened by whatever time already
// passed), a failure spoils nothing else, and a reply that cannot be kept ends the run.
TEST(VerificarEnderecos, OneRequestAtATimeAndNeverTwoWithinTheInterval) {
  using Relogio = std::chrono::steady_clock;
  // Fake steady clock; only the fakes below move it, so every wait can be checked exactly.
  Relogio::time_point agora{};
  std::vector<std::pair<std::string, Relogio::time_point>> pedidos;
  std::vector<std::chrono::milliseconds> esperas;
  TAcessoWsdl acesso;
  // Records each address with the time it was asked, then spends 400 ms. A "falha" host throws a
  // transport error with empty facts, as a name that cannot be resolved would.
  acesso.Obter = [&](const std::string& endereco, const TLinhaServico&) {
    pedidos.emplace_back(endereco, agora);
    agora += 400ms;  // the request itself
    if (endereco.starts_with("https://falha/")) throw ETransporteCurl("Could not resolve host: falha", {});
    return TRespostaHTTP{200, "OK", "text/xml", WsdlNFe4()};
  };
  // Keeping a reply costs 300 ms. It is reached only after a successful request.
  acesso.Guardar = [&](const std::string&, const TLinhaServico&, const TRespostaHTTP&) { agora += 300ms; };
  TRitmoVerificacao ritmo;
  // Ritmo keeps its default interval. The expected waits below show it to be one second, counted
  // from the end of the previous request.
  ritmo.Agora = [&] { return agora; };
  ritmo.Esperar = [&](std::chrono::milliseconds d) {
    esperas.push_back(d);
    agora += d;
  };

  const std::vector<TLinhaServico> linhas = {Linha("SP", "https://a/ws"), Linha("AC", "https://b/ws"),
                                             Linha("AL", "https://a/ws"), Linha("MG", "https://falha/ws"),
                                             Linha("MT", "https://c/ws")};
  std::vector<std::string> vistos;
  // The callback hears each endpoint once, as soon as it has been judged, in the order first seen.
  const auto r = VerificarEnderecos(linhas, acesso, ritmo,
                                    [&](const TEnderecoVerificado& e) { vistos.push_back(e.URL); });

  ASSERT_EQ(pedidos.size(), 4u);  // https://a/ws once for SP and AL
  const std::vector<std::string> enderecos = {"https://a/ws?wsdl", "https://b/ws?wsdl",
                                              "https://falha/ws?wsdl", "https://c/ws?wsdl"};
  // Each request asks the line's URL with "?wsdl" appended.
  for (std::size_t i = 0; i < pedidos.size(); ++i) EXPECT_EQ(pedidos[i].first, enderecos[i]);
  // Keeping the reply (300 ms) counts toward the interval; a failed request keeps nothing.
  EXPECT_EQ(esperas, (std::vector<std::chrono::milliseconds>{700ms, 700ms, 1000ms}));
  // Trace: a starts at 0, ends at 400 and is kept by 700, so the wait is 1000-300=700 and b starts
  // at 1400. b is kept by 2100, another 700 wait, and falha starts at 2800. falha throws at 3200
  // with nothing kept, so the wait is the full 1000 and c starts at 4200. Every gap is 1400 ms.
  for (std::size_t i = 1; i < pedidos.size(); ++i)
    EXPECT_GE(pedidos[i].second - pedidos[i - 1].second, 1400ms) << "a request and then a full second";

  // One result per distinct URL, in first-seen order. Lines sharing a URL are grouped under it,
  // and the failed third endpoint does not spoil the fourth.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(vistos,
            (std::vector<std::string>{"https://a/ws", "https://b/ws", "https://falha/ws", "https://c/ws"}));
  EXPECT_EQ(r[0].Linhas.size(), 2u);
  EXPECT_EQ(r[0].Linhas[1].Local, "AL");
  EXPECT_EQ(r[0].Avaliacao.Situacao, seOk);
  EXPECT_EQ(r[2].Avaliacao.Situacao, seInacessivel);
  EXPECT_EQ(r[3].Avaliacao.Situacao, seOk);

  // No interval: no wait at all.
  ritmo.Intervalo = 0ms;
  // With a zero interval, no call to Esperar is expected, not even a zero-length one.
  esperas.clear();
  VerificarEnderecos(linhas, acesso, ritmo);
  EXPECT_TRUE(esperas.empty());

  // Unlike a failed request, which becomes a verdict, a failure to keep a reply escapes
  // VerificarEnderecos and ends the whole run.
  acesso.Guardar = [](const std::string&, const TLinhaServico&, const TRespostaHTTP&) {
    throw EZeltDFeException("Erro ao salvar.");
  };
  EXPECT_THROW(VerificarEnderecos(linhas, acesso, ritmo), EZeltDFeException);
}

// A URL two families use with different official facts is asked once and judged for each.
TEST(VerificarEnderecos, OneUrlOfTwoServicesIsAskedOnceAndJudgedTwice) {
  int pedidos = 0;
  TAcessoWsdl acesso;
  acesso.Obter = [&](const std::string&, const TLinhaServico&) {
    ++pedidos;
    return TRespostaHTTP{200, "OK", "text/xml", WsdlNFe4()};
  };
  // Same URL for an NFe and a CTe line: one request, but two results, because the lines carry
  // different facts.
  const auto r = VerificarEnderecos({Linha("SP", "https://x/ws"), Linha("SP", "https://x/ws", "CTe")}, acesso,
                                    SemPausa());
  EXPECT_EQ(pedidos, 1);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Avaliacao.Situacao, seOk);
  // The NFe WSDL matches the NFe facts but not the CTe ones.
  EXPECT_EQ(r[1].Avaliacao.Situacao, seDivergente);
}

class VerificacaoEnderecosSimulador : public ::testing::Test {
 protected:
  // Points the user's configuration folder at the temporary folder for these tests.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", FPasta.Texto().c_str(), 1); }
  teste::TPastaTemporaria FPasta;
};

TEST_F(VerificacaoEnderecosSimulador, EveryKindOfAnswerOverRealHttps) {
  teste::TSimuladorSefaz sim(
      {.Regras = {"caminho=/cte/* wsdlns=http://www.portalfiscal.inf.br/cte/wsdl/Outro",
                  "caminho=/mdfe/* falha=html", "caminho=/mdfe5/* http=503",
                  "caminho=/lento/* falha=silencio"}});
  // A server that takes no client certificate of this PKI, and a port where nothing listens.
  teste::TSimuladorSefaz recusa({.TlsMax = "1.2", .CaCliente = kPki + "/server.crt"});
  // Bound but not listening, so a connection is refused; this is the NFe_MG case.
  const teste::TPortaLocal fechada(false);

  const std::string ini = (FPasta.Caminho() / "servicos.ini").string();
  // Nine sections, one per expected line. MDFe_RS only points through Usar at MDFe_SP_P, so both
  // resolve to the same endpoint.
  std::ofstream(ini) << "[NFe_SP_P]\nNfeStatusServico_4.00=" << sim.Url("/nfe/NFeStatusServico4") << "\n"
                     << "Fonte.NfeStatusServico_4.00=teste\n"
                     << "[NFCe_SP_P]\nNfeStatusServico_4.00=" << recusa.Url("/nfce/NFeStatusServico4") << "\n"
                     << "[CTe_SP_P]\nCTeStatusServico_4.00=" << sim.Url("/cte/CTeStatusServicoV4") << "\n"
                     << "[MDFe_SP_P]\nMDFeStatusServico_3.00=" << sim.Url("/mdfe/MDFeStatusServico") << "\n"
                     << "[NFe_MG_P]\nNfeStatusServico_4.00=https://" << fechada.Host()
                     << "/nfe/NFeStatusServico4\n"
                     << "[NFCe_MG_P]\nNfeStatusServico_4.00=" << sim.Url("/nfce/NfeAutorizacao4") << "\n"
                     << "[MDFe_MG_P]\nMDFeStatusServico_3.00=" << sim.Url("/mdfe5/MDFeStatusServico") << "\n"
                     << "[MDFe_RS_P]\nUsar=MDFe_SP_P\n"
                     << "[CTe_MG_P]\nCTeStatusServico_4.00=" << sim.Url("/lento/CTeStatusServicoV4") << "\n";

  TComponentesVerificacao c;
  TAjustesComponentes a;
  a.Certificado.ArquivoPFX = kPki + "/client-aes.pfx";
  a.Certificado.Senha = TTextoSecreto("senha123");
  a.PastaLogs = FPasta.Caminho() / "Logs";
  a.PastaSchemas = std::filesystem::path(QUOREL_SOURCE_DIR) / "resources/Schemas";
  // The silent /lento/ server is ended by this limit, which is how CTe_MG becomes a time-out
  // rather than a hang.
  a.TempoLimiteMs = 3000;  // each request, the silent server's included
  a.IniServicos = ini;
  c.Ajustar(a);
  PrepararCertificados(c);

  // An empty family set here yields every configured line, the Usar one included, hence nine.
  const std::vector<TLinhaServico> linhas = LinhasDasFamilias(c, {});
  ASSERT_EQ(linhas.size(), 9u);
  const auto r = VerificarEnderecos(linhas, AcessoPelosComponentes(c), SemPausa());

  // Keys each line by family and place onto its endpoint's result, so MDFe_SP and MDFe_RS both
  // point at one shared verdict.
  std::map<std::string, const TEnderecoVerificado*> porLocal;
  for (const TEnderecoVerificado& e : r)
    for (const TLinhaServico& l : e.Linhas) porLocal[l.Familia + "_" + l.Local] = &e;
  struct Caso {
    const char* linha;
    TSituacaoEndereco situacao;
    int http;
    const char* trecho;
  };
  // HTTP 0 marks a failure with no reply at all: TLS, a refused connection or a time-out.
  const Caso casos[] = {
      {"NFe_SP", seOk, 200, "nfeStatusServicoNF, SOAP 1.2"},
      {"CTe_SP", seDivergente, 200, "recebido http://www.portalfiscal.inf.br/cte/wsdl/Outro"},
      {"MDFe_SP", seHtml, 200, "página HTML"},
      {"MDFe_RS", seHtml, 200, "página HTML"},  // through Usar: the same endpoint, asked once
      {"NFCe_SP", seTls, 0, "Handshake TLS"},
      {"NFe_MG", seInacessivel, 0, "Conexão TCP"},
      {"NFCe_MG", seNaoEncontrado, 404, "HTTP 404"},
      {"MDFe_MG", seErroServidor, 503, "HTTP 503"},
      {"CTe_MG", seInacessivel, 0, "Tempo limite esgotado"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.linha);
    ASSERT_TRUE(porLocal.contains(caso.linha));
    const TAvaliacaoEndereco& av = porLocal[caso.linha]->Avaliacao;
    EXPECT_EQ(av.Situacao, caso.situacao) << av.Detalhe;
    EXPECT_EQ(av.CodigoHTTP, caso.http);
    EXPECT_NE(av.Detalhe.find(caso.trecho), std::string::npos) << av.Detalhe;
  }
  // Nine lines but eight endpoints, because MDFe_RS shares MDFe_SP's.
  EXPECT_EQ(r.size(), 8u);

  // Every request a GET of "?wsdl" with the client certificate; every reply kept, none over another
  // (the silent server gave none).
  const auto pedidos = sim.Requisicoes();
  // Six endpoints are on this simulator: NFe_SP, CTe_SP, MDFe_SP, NFCe_MG, MDFe_MG and CTe_MG. The
  // refusing server and the closed port are elsewhere.
  EXPECT_EQ(pedidos.size(), 6u);
  for (const auto& p : pedidos) {
    EXPECT_EQ(p.Metodo, "GET");
    EXPECT_TRUE(p.Caminho.ends_with("?wsdl")) << p.Caminho;
    // Each request presented the PKI's client certificate, as the subject the simulator saw shows.
    EXPECT_NE(p.SujeitoCliente.find("CN=EMPRESA MODELO LTDA:12345678000195"), std::string::npos);
  }
  int guardados = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(FPasta.Caminho() / "Logs"))
    guardados +=
        e.is_regular_file() && e.path().filename().string().find("-127.0.0.1-wsdl") != std::string::npos;
  // Of the six requests, only the silent one left no reply to keep, so five files were written.
  EXPECT_EQ(guardados, 5);
}

// The families asked for their status only: NFCom held to its official WSDL; NF3e, BP-e and DC-e, which
// publish none, to the peers' facts, with the operation the table gives each authoriser, and saying so.
TEST_F(VerificacaoEnderecosSimulador, NewFamiliesAreHeldToOfficialOrPeerFactsAndSaySo) {
  teste::TSimuladorSefaz sim;
  const std::string ini = (FPasta.Caminho() / "servicos.ini").string();
  // NF3e_MG names its operation through an Operacao key as NF3eStatusServicoNF. The served WSDL
  // only has nf3eStatusServicoNF, which yields the divergent case below.
  std::ofstream(ini) << "[NFCom_SP_P]\nNFComStatusServico_1.00=" << sim.Url("/nfcom/NFComStatusServico")
                     << "\n"
                     << "[NF3e_SP_P]\nNF3eStatusServico_1.00=" << sim.Url("/nf3e/nf3eStatusServico.asmx")
                     << "\n"
                     << "[NF3e_MG_P]\nNF3eStatusServico_1.00=" << sim.Url("/mg/NF3eStatusServico") << "\n"
                     << "Operacao.NF3eStatusServico_1.00=NF3eStatusServicoNF\n"
                     << "[BPe_SP_P]\nBPeStatusServico_1.00=" << sim.Url("/bpe/BPeStatusServico") << "\n"
                     << "[DCe_SP_P]\nDCeStatusServico_1.00=" << sim.Url("/dce/DCeStatusServico") << "\n";
  // Only these four families, built up from an empty set.
  const TConjuntoFamilias novas = TConjuntoFamilias::Nenhuma()
                                      .Incluir(TFamiliaStatus::fsNFCom)
                                      .Incluir(TFamiliaStatus::fsNF3e)
                                      .Incluir(TFamiliaStatus::fsBPe)
                                      .Incluir(TFamiliaStatus::fsDCe);
  // The components are limited to the same set that is later passed to LinhasDasFamilias, which
  // yields five lines.
  TComponentesVerificacao c(novas);
  TAjustesComponentes a;
  a.Certificado.ArquivoPFX = kPki + "/client-aes.pfx";
  a.Certificado.Senha = TTextoSecreto("senha123");
  a.PastaLogs = FPasta.Caminho() / "Logs";
  a.PastaSchemas = std::filesystem::path(QUOREL_SOURCE_DIR) / "resources/Schemas";
  a.TempoLimiteMs = 3000;
  a.IniServicos = ini;
  c.Ajustar(a);

  const auto r = VerificarEnderecos(LinhasDasFamilias(c, novas), AcessoPelosComponentes(c), SemPausa());
  ASSERT_EQ(r.size(), 5u);
  // Suffix added to the detail of every family judged on peer facts, whether ok or divergent.
  const std::string pares(kSemWsdlOficial);
  struct Caso {
    const char* linha;
    TSituacaoEndereco situacao;
    bool oficial;
    std::string detalhe;
  };
  const Caso casos[] = {
      {"NFCom_SP", seOk, true, "nfcomStatusServicoNF, SOAP 1.2"},
      {"NF3e_SP", seOk, false, "nf3eStatusServicoNF, SOAP 1.2" + pares},
      {"NF3e_MG", seDivergente, false,
       "operação NF3eStatusServicoNF ausente (há: nf3eStatusServicoNF); operação NF3eStatusServicoNF fora do "
       "binding SOAP 1.2" +
           pares},
      {"BPe_SP", seOk, false, "bpeStatusServicoBP, SOAP 1.2" + pares},
      {"DCe_SP", seOk, false, "dceStatusServico, SOAP 1.2" + pares},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.linha);
    // Each line has its own URL here, so an endpoint is found by its first line.
    const auto e = std::ranges::find_if(r, [&](const TEnderecoVerificado& v) {
      return v.Linhas.front().Familia + "_" + v.Linhas.front().Local == caso.linha;
    });
    ASSERT_NE(e, r.end());
    EXPECT_EQ(e->Avaliacao.Situacao, caso.situacao);
    EXPECT_EQ(e->Avaliacao.Detalhe, caso.detalhe);
    // Esperado records which facts were applied: official only for NFCom.
    ASSERT_TRUE(e->Esperado.has_value());
    EXPECT_EQ(e->Esperado->Oficial, caso.oficial);
  }
}

}  // namespace
}  // namespace quorel
