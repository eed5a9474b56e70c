// The Prometheus exposition: the text of the latest checks (checked by promtool), and the metrics
// server over a real loopback socket answering only GET /metrics, with bounded requests, serving
// clients side by side so that slow ones never keep a scrape out.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "historico/TMetricas.h"
#include "historico/TServidorMetricas.h"
#include "tests/support/Erro.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Processo.h"

namespace quorel::historico {
namespace {

// Builds a production row from the UF, family and outcome names; cStat may be absent. The duration
// in milliseconds feeds the histogram, and the moment in milliseconds becomes the last-check
// timestamp.
TRegistroHistorico Linha(const char* uf, const char* familia, const char* desfecho,
                         std::optional<std::int64_t> cstat, std::int64_t duracao, std::int64_t momento) {
  TRegistroHistorico r;
  r.UF = uf, r.Familia = *FamiliaDoNome(familia), r.Ambiente = TdoxTipoAmbiente::taProducao;
  r.Desfecho = *DesfechoDoNome(desfecho), r.cStat = cstat;
  r.DuracaoMs = duracao, r.MomentoMs = momento;
  return r;
}

// SP's two successes of 80 and 300 ms put one sample under le 0.1 and two under le 0.5, with sum
// 0.38 s and count 2, and its later moment 1'700'000'060'000 ms shows as 1700000060 seconds. MG's
// failure gives operation 0 and cStat 108. RJ's contingency, with no cStat, gives cStat 0 and
// count 0. AC's unserved row gives no series.
void Exemplo(TMetricas& m) {
  m.Registrar({Linha("SP", "NFe", "sucesso", 107, 80, 1'700'000'000'000),
               Linha("MG", "CTe", "falha", 108, 1200, 1'700'000'000'500),
               Linha("RJ", "MDFe", "contingencia", std::nullopt, 0, 1'700'000'001'000),
               Linha("AC", "NFCe", "nao-atendida", std::nullopt, 0, 1'700'000'001'000)});
  m.Registrar({Linha("SP", "NFe", "sucesso", 107, 300, 1'700'000'060'000)});
  // The serial holds a double quote, so its label must come out escaped as 00A1\"B2.
  m.RegistrarCertificado("00A1\"B2", 14);
}

TEST(Metricas, TextHoldsTheLatestStatePerServiceAndTheHistogram) {
  TMetricas m;
  Exemplo(m);
  const std::string t = m.Texto();
  const char* linhas[] = {
      "# TYPE quorel_servico_em_operacao gauge\n",
      "quorel_servico_em_operacao{uf=\"SP\",familia=\"NFe\",ambiente=\"producao\"} 1\n",
      "quorel_servico_em_operacao{uf=\"MG\",familia=\"CTe\",ambiente=\"producao\"} 0\n",
      "quorel_servico_em_operacao{uf=\"RJ\",familia=\"MDFe\",ambiente=\"producao\"} 0\n",
      "quorel_status_cstat{uf=\"MG\",familia=\"CTe\",ambiente=\"producao\"} 108\n",
      "quorel_status_cstat{uf=\"RJ\",familia=\"MDFe\",ambiente=\"producao\"} 0\n",
      "# TYPE quorel_status_duracao_segundos histogram\n",
      "quorel_status_duracao_segundos_bucket{uf=\"SP\",familia=\"NFe\",ambiente=\"producao\",le=\"0.1\"} 1\n",
      "quorel_status_duracao_segundos_bucket{uf=\"SP\",familia=\"NFe\",ambiente=\"producao\",le=\"0.5\"} 2\n",
      "quorel_status_duracao_segundos_bucket{uf=\"SP\",familia=\"NFe\",ambiente=\"producao\",le=\"+Inf\"} "
      "2\n",
      "quorel_status_duracao_segundos_sum{uf=\"SP\",familia=\"NFe\",ambiente=\"producao\"} 0.38\n",
      "quorel_status_duracao_segundos_count{uf=\"SP\",familia=\"NFe\",ambiente=\"producao\"} 2\n",
      "quorel_status_duracao_segundos_count{uf=\"RJ\",familia=\"MDFe\",ambiente=\"producao\"} 0\n",
      "quorel_ultima_verificacao_timestamp_segundos{uf=\"SP\",familia=\"NFe\",ambiente=\"producao\"} "
      "1700000060\n",
      "quorel_certificado_validade_dias{serie=\"00A1\\\"B2\"} 14\n",
  };
  // Each expected line is searched for whole, newline included, so a value with extra digits or a
  // missing line break fails.
  for (const char* l : linhas) EXPECT_NE(t.find(l), std::string::npos) << "missing: " << l << "\nin:\n" << t;
  EXPECT_EQ(t.find("uf=\"AC\""), std::string::npos) << "a UF without the service has no series";
  // No row here sets ServidorVerificado, so that gauge has no sample.
  EXPECT_EQ(t.find("quorel_servidor_verificado{"), std::string::npos) << "unknown trust has no sample";
}

TEST(Metricas, PromtoolAcceptsTheText) {
  teste::TPastaTemporaria pasta;
  TMetricas m;
  Exemplo(m);
  TRegistroHistorico verificado = Linha("SP", "NFe", "sucesso", 107, 90, 1'700'000'120'000);
  // Setting it to false makes the trust gauge appear, so promtool lints that family too.
  verificado.ServidorVerificado = false;
  m.Registrar({verificado});
  std::ofstream(pasta.Caminho() / "m.prom") << m.Texto();
  // The shell feeds the file to promtool's standard input, and its errors join the captured
  // output. Any lint remark therefore makes that output non-empty even when the exit code is 0.
  TProcesso promtool(
      {.Argv = {"/bin/sh", "-c", "promtool check metrics < '" + (pasta.Caminho() / "m.prom").string() + "'"},
       .Saida = TDestinoSaida::dsCapturada,
       .Erros = TDestinoSaida::dsNaSaida});
  const int codigo = promtool.EsperarOuParar(std::chrono::minutes(2));
  const std::string& saida = promtool.Saida();
  EXPECT_EQ(codigo, 0) << saida;
  EXPECT_EQ(saida, "") << "promtool's lint found something";
}

// One request over loopback; returns everything the server sent before closing.
std::string Pedir(int porta, const std::string& bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(porta));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::size_t enviado = 0;
  while (enviado < bytes.size()) {
    // MSG_NOSIGNAL turns a send on a connection the server has already closed into an error return
    // instead of a SIGPIPE that would end the test process. The loop then stops sending and still
    // reads the answer.
    const ssize_t n = ::send(fd, bytes.data() + enviado, bytes.size() - enviado, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may close once it has seen enough
    enviado += static_cast<std::size_t>(n);
  }
  // Reads until the server closes (recv returns 0) or an error occurs, so this blocks unless the
  // server closes after answering.
  std::string resposta;
  char b[4096];
  ssize_t n;
  while ((n = ::recv(fd, b, sizeof b, 0)) > 0) resposta.append(b, static_cast<std::size_t>(n));
  ::close(fd);
  return resposta;
}

TEST(ServidorMetricas, AnswersOnlyGetMetricsAndBoundsTheRequest) {
  int chamadas = 0;
  // Port 0 lets the system pick a free port, which Porta then reports. The callback counts how
  // many requests read the text.
  TServidorMetricas s("127.0.0.1:0", [&] {
    ++chamadas;
    return std::string("quorel_servico_em_operacao 1\n");
  });
  ASSERT_GT(s.Porta(), 0);
  EXPECT_EQ(s.Url(), "http://127.0.0.1:" + std::to_string(s.Porta()) + "/metrics");
  struct TCaso {
    const char* nome;
    std::string pedido;
    const char* status;
    bool texto;  // the metrics text is the body
  };
  // The oversized header is 9000 bytes against an 8 KiB bound, and only the start of its 431
  // status line is matched. Only the two GET /metrics requests, with or without a query string,
  // should read the text, hence the final count of 2.
  const TCaso casos[] = {
      {"GET /metrics", "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK\r\n", true},
      {"query string", "GET /metrics?x=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK\r\n", true},
      {"other path", "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\r\n", false},
      {"POST", "POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed\r\n",
       false},
      {"HEAD", "HEAD /metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed\r\n", false},
      {"not HTTP", "hello\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n", false},
      {"header over 8 KiB", "GET /metrics HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 ", false},
  };
  for (const TCaso& c : casos) {
    const std::string r = Pedir(s.Porta(), c.pedido);
    // rfind from position 0 is a starts-with test: the reply must open with this status line.
    EXPECT_EQ(r.rfind(c.status, 0), 0u) << c.nome << ": " << r.substr(0, 80);
    EXPECT_EQ(r.find("quorel_servico_em_operacao 1\n") != std::string::npos, c.texto) << c.nome;
    if (c.texto) {
      EXPECT_NE(r.find("Content-Type: text/plain; version=0.0.4"), std::string::npos) << c.nome;
    }
  }
  EXPECT_EQ(chamadas, 2) << "only GET /metrics reads the text";
}

// A connection to the server on loopback, kept open until the object goes.
class TCliente {
 public:
  explicit TCliente(int porta) : FFd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  }
  ~TCliente() { ::close(FFd); }
  TCliente(const TCliente&) = delete;
  TCliente& operator=(const TCliente&) = delete;

  void Enviar(std::string_view bytes) {
    EXPECT_EQ(::send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // Whether the server has closed it (or sent something): checked without waiting.
  bool Fechada() const {
    // poll with a zero timeout reports POLLIN both for unread data and for end of stream. True
    // thus means answered or closed; false means the server has done neither yet.
    pollfd p{FFd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }
  // Everything the server sends until it closes.
  std::string Ler() const {
    std::string r;
    char b[4096];
    // Blocks until the server closes; an empty result means it closed without sending a byte.
    for (ssize_t n; (n = ::recv(FFd, b, sizeof b, 0)) > 0;) r.append(b, static_cast<std::size_t>(n));
    return r;
  }

 private:
  int FFd;
};

// Clients that trickle their request never keep a scrape out: the server serves them side by side,
// and one more than it holds drops the oldest that has not finished its request.
TEST(ServidorMetricas, SlowClientsNeverBlindAScrape) {
  TServidorMetricas s(
      "127.0.0.1:0", [] { return std::string("quorel_servico_em_operacao 1\n"); },
      std::chrono::minutes(10));  // no slow client reaches its deadline in this test
  std::vector<std::unique_ptr<TCliente>> lentos;
  // Each of kConexoesMetricas clients sends half a request line and stops. The scrape that follows
  // is one connection more, so the oldest, lentos[0], is the one the server drops.
  for (std::size_t i = 0; i < kConexoesMetricas; ++i) {
    lentos.push_back(std::make_unique<TCliente>(s.Porta()));
    lentos.back()->Enviar("GET /met");
  }
  const std::string r = Pedir(s.Porta(), "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(r.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << r;
  EXPECT_NE(r.find("quorel_servico_em_operacao 1\n"), std::string::npos);
  EXPECT_EQ(lentos[0]->Ler(), "") << "the oldest slow client, dropped unanswered";
  // None of the other slow clients may have been answered or closed yet.
  for (std::size_t i = 1; i < lentos.size(); ++i) EXPECT_FALSE(lentos[i]->Fechada()) << "slow client " << i;

  // Finishing its request late, a slow client still gets its answer.
  lentos[1]->Enviar("rics HTTP/1.1\r\n\r\n");
  // The request, split across two sends, is answered as if it had arrived whole.
  EXPECT_EQ(lentos[1]->Ler().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
}

// A client that does not send its whole header in time is closed without an answer.
TEST(ServidorMetricas, AHeaderThatDoesNotArriveInTimeIsDropped) {
  // With a 200 ms deadline, the request line arrives but the blank line that ends the header never
  // does, so Ler waits until the server gives up and closes.
  TServidorMetricas s(
      "127.0.0.1:0", [] { return std::string("x 1\n"); }, std::chrono::milliseconds(200));
  TCliente lento(s.Porta());
  lento.Enviar("GET /metrics HTTP/1.1\r\n");
  EXPECT_EQ(lento.Ler(), "");
}

TEST(ServidorMetricas, AddressMustBeAnIpLiteralWithAPort) {
  struct TCaso {
    const char* endereco;
    const char* erro;
  };
  const TCaso casos[] = {
      {"127.0.0.1", "Métricas: endereço sem porta: 127.0.0.1"},
      {"127.0.0.1:99999", "Métricas: porta inválida: 99999"},
      {"127.0.0.1:x", "Métricas: porta inválida: x"},
      {"sefaz.example:9464", "Métricas: endereço IP inválido: sefaz.example"},  // never resolved
      {"192.0.2.1:9464", "Métricas: não foi possível usar 192.0.2.1:9464"},     // not this machine's
  };
  for (const TCaso& c : casos) {
    const std::string e = teste::Erro([&] { TServidorMetricas s(c.endereco, [] { return std::string(); }); });
    EXPECT_EQ(e.rfind(c.erro, 0), 0u) << c.endereco << ": " << e;
  }
  // An IPv6 literal is given in brackets, and the URL keeps the brackets around the address.
  TServidorMetricas v6("[::1]:0", [] { return std::string("x 1\n"); });
  EXPECT_EQ(v6.Url(), "http://[::1]:" + std::to_string(v6.Porta()) + "/metrics");
}

}  // namespace
}  // namespace quorel::historico
