// quorel-sefaz-sim: a local stand-in for the SEFAZ status web services, for tests, demos and benchmarks.
// HTTPS on 127.0.0.1 with a client certificate demanded from a given CA; answers the status service of
// every family and layout as the real authorisers do, and injects faults from a small scenario.

#include <httplib.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "Cenario.h"
#include "Gravador.h"
#include "RespostaStatus.h"
#include "security/ErroOpenSSL.h"
#include "security/OpenSSLPtr.h"

namespace quorel::sim {
namespace {

// Connections waiting to be accepted, and requests answered at once (above the 23 distinct
// endpoints of a panorama, with room for a test's own).
constexpr int kFilaDeConexoes = 128;
constexpr std::size_t kTrabalhadores = 64;

struct TOpcoes {
  std::string Certificado, Chave, CaCliente, Host = "127.0.0.1", ArquivoPorta, Registro, Cenario, Agora,
                                             TlsMax;
  int Porta = 0;
  double Limite = 300;
  bool Estrito = false, Silencioso = false, Dhe1024 = false;
  std::vector<std::string> Regras;
};

// Wakes waiting handlers when the simulator stops.
class TParada {
 public:
  void Parar() {
    {
      std::lock_guard t(FTrava);
      FParado = true;
    }
    FCond.notify_all();
  }
  // Waits up to `ms` (forever when negative). False when the simulator stops or the peer hangs up first.
  bool Esperar(int ms, int fd) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    std::unique_lock t(FTrava);
    while (!FParado) {
      if (ms >= 0 && std::chrono::steady_clock::now() >= fim) return true;
      pollfd p{fd, POLLRDHUP, 0};
      if (fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return false;
      FCond.wait_for(t, std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::mutex FTrava;
  std::condition_variable FCond;
  bool FParado = false;
};

// Drops the connection with a TCP reset; the socket number stays valid (an unconnected socket takes its
// place) so the HTTP library's own later writes fail quietly instead of touching someone else's socket.
void Derrubar(int fd) {
  if (fd < 0) return;
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  const int vazio = socket(AF_INET, SOCK_STREAM, 0);
  if (vazio >= 0) {
    dup2(vazio, fd);
    close(vazio);
  } else {
    shutdown(fd, SHUT_RDWR);
  }
}

std::string AgoraSefaz(const std::string& fixo) {
  if (!fixo.empty()) return fixo;
  const std::time_t t = std::time(nullptr) - 3 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
  return buf;
}

std::string AcaoRecebida(const httplib::Request& req) {
  const std::string ct = req.get_header_value("Content-Type");
  if (const auto p = ct.find("action=\""); p != std::string::npos) {
    const auto fim = ct.find('"', p + 8);
    return ct.substr(p + 8, fim == std::string::npos ? std::string::npos : fim - p - 8);
  }
  std::string a = req.get_header_value("SOAPAction");
  if (a.size() >= 2 && a.front() == '"' && a.back() == '"') a = a.substr(1, a.size() - 2);
  return a;
}

std::string SujeitoCliente(const SSL* ssl) {
  if (!ssl) return {};
  const UniqueX509 c(SSL_get1_peer_certificate(ssl));
  if (!c) return {};
  const UniqueBIO b(BIO_new(BIO_s_mem()));
  if (!b || X509_NAME_print_ex(b.get(), X509_get_subject_name(c.get()), 0,
                               XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
    return {};
  char* dados = nullptr;
  const long n = BIO_get_mem_data(b.get(), &dados);
  return std::string(dados, static_cast<std::size_t>(n));
}

std::string TextoStatus(int status) {
  switch (status) {
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 405:
      return "Method Not Allowed";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Erro";
  }
}

int VersaoTls(const std::string& v) {
  if (v == "1.0") return TLS1_VERSION;
  if (v == "1.1") return TLS1_1_VERSION;
  if (v == "1.2") return TLS1_2_VERSION;
  if (v == "1.3") return TLS1_3_VERSION;
  throw CLI::ValidationError("--tls-max", "use 1.0, 1.1, 1.2 ou 1.3");
}

void LiberarParamBld(OSSL_PARAM_BLD* b) noexcept {
  OSSL_PARAM_BLD_free(b);
}
void LiberarParams(OSSL_PARAM* p) noexcept {
  OSSL_PARAM_free(p);
}

// The 1024-bit MODP group of RFC 2409 (Oakley group 2, generator 2): the Diffie-Hellman key some
// SEFAZ servers still offer, and that OpenSSL refuses at its default security level.
UniqueEVP_PKEY GrupoDH1024() {
  UniqueBIGNUM p(BN_get_rfc2409_prime_1024(nullptr)), g(BN_new());
  UniqueC<OSSL_PARAM_BLD, LiberarParamBld> bld(OSSL_PARAM_BLD_new());
  if (!p || !g || !bld || BN_set_word(g.get(), 2) != 1 ||
      OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_P, p.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_FFC_G, g.get()) != 1)
    return {};
  UniqueC<OSSL_PARAM, LiberarParams> params(OSSL_PARAM_BLD_to_param(bld.get()));
  UniqueEVP_PKEY_CTX ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
  EVP_PKEY* chave = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &chave, EVP_PKEY_KEY_PARAMETERS, params.get()) != 1)
    return {};
  return UniqueEVP_PKEY(chave);
}

class TSimulador {
 public:
  explicit TSimulador(const TOpcoes& o) : FOpcoes(o), FGravador(o.Registro) {
    if (!o.Cenario.empty()) {
      std::ifstream f(o.Cenario, std::ios::binary);
      if (!f) throw ECenario("não foi possível ler o cenário " + o.Cenario);
      std::stringstream ss;
      ss << f.rdbuf();
      FCenario.AdicionarTexto(ss.str(), o.Cenario);
    }
    for (const std::string& r : o.Regras) FCenario.Adicionar(LerRegra(r));
  }

  int Executar() {
    std::string erroTls;
    httplib::SSLServer srv([&](SSL_CTX& ctx) { return ConfigurarTls(ctx, erroTls); });
    if (!srv.is_valid()) {
      std::cerr << "quorel-sefaz-sim: TLS: " << erroTls << "\n";
      return 2;
    }
    srv.set_tcp_nodelay(true);
    // It stands in for every SEFAZ server at once: a panorama opens one connection per distinct
    // endpoint (23) at the same moment, more than the library's backlog of 5 and 8 workers take
    // without leaving connections to the kernel's one-second SYN retry or queued behind slow
    // answers. The backlog is raised by listening again once bound (the library fixes it at 5).
    int escuta = -1;
    srv.set_socket_options([&escuta](socket_t s) {
      httplib::default_socket_options(s);
      escuta = s;
    });
    srv.new_task_queue = [] { return new httplib::ThreadPool(kTrabalhadores); };
    srv.set_keep_alive_timeout(1);
    srv.set_read_timeout(10);
    srv.set_payload_max_length(16u << 20);
    srv.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Atender(req, res); });
    srv.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { AtenderGet(req, res); });

    const int porta = FOpcoes.Porta == 0
                          ? srv.bind_to_any_port(FOpcoes.Host)
                          : (srv.bind_to_port(FOpcoes.Host, FOpcoes.Porta) ? FOpcoes.Porta : -1);
    if (porta <= 0) {
      std::cerr << "quorel-sefaz-sim: não foi possível escutar em " << FOpcoes.Host << ":" << FOpcoes.Porta
                << "\n";
      return 2;
    }
    if (escuta >= 0 && ::listen(escuta, kFilaDeConexoes) != 0) {
      std::cerr << "quorel-sefaz-sim: listen: " << std::strerror(errno) << "\n";
      return 2;
    }
    if (!FOpcoes.ArquivoPorta.empty()) {
      const std::string temp = FOpcoes.ArquivoPorta + ".tmp";
      std::ofstream(temp) << porta << "\n";
      std::rename(temp.c_str(), FOpcoes.ArquivoPorta.c_str());
    }
    std::cout << porta << std::endl;

    std::thread vigia([&] { Vigiar(srv); });
    const bool ok = srv.listen_after_bind();
    FEscutaTerminou = true;
    pthread_kill(vigia.native_handle(), SIGTERM);  // wakes the watcher when listening ended on its own
    vigia.join();
    return ok ? 0 : 1;
  }

 private:
  bool ConfigurarTls(SSL_CTX& ctx, std::string& erro) {
    const bool antigo = !FOpcoes.TlsMax.empty() && VersaoTls(FOpcoes.TlsMax) < TLS1_2_VERSION;
    if (antigo) SSL_CTX_set_security_level(&ctx, 0);  // OpenSSL 3 refuses TLS 1.0/1.1 above level 0
    SSL_CTX_set_min_proto_version(&ctx, antigo ? TLS1_VERSION : TLS1_2_VERSION);
    if (!FOpcoes.TlsMax.empty()) SSL_CTX_set_max_proto_version(&ctx, VersaoTls(FOpcoes.TlsMax));
    if (FOpcoes.Dhe1024) {
      // Only DHE key exchange, over TLS 1.2, with the 1024-bit group.
      UniqueEVP_PKEY dh = GrupoDH1024();
      if (!antigo) SSL_CTX_set_security_level(&ctx, 1);
      SSL_CTX_set_max_proto_version(&ctx, TLS1_2_VERSION);
      if (!dh || SSL_CTX_set_cipher_list(&ctx, "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384") != 1 ||
          SSL_CTX_set0_tmp_dh_pkey(&ctx, dh.get()) != 1) {
        erro = "DH de 1024 bits: " + MensagemOpenSSL("");
        return false;
      }
      dh.release();  // the context owns it now
    }
    if (SSL_CTX_use_certificate_chain_file(&ctx, FOpcoes.Certificado.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(&ctx, FOpcoes.Chave.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(&ctx) != 1) {
      erro = "certificado ou chave do servidor: " + MensagemOpenSSL("");
      return false;
    }
    if (!FOpcoes.CaCliente.empty()) {
      UniquePilhaX509_NAME nomes(SSL_load_client_CA_file(FOpcoes.CaCliente.c_str()));
      if (!nomes || SSL_CTX_load_verify_locations(&ctx, FOpcoes.CaCliente.c_str(), nullptr) != 1) {
        erro = "CA de clientes " + FOpcoes.CaCliente + ": " + MensagemOpenSSL("");
        return false;
      }
      SSL_CTX_set_client_CA_list(&ctx, nomes.release());  // the context owns it now
      SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
      // Without a session context OpenSSL ends every resumption attempt with an internal-error
      // alert; a client that reuses sessions (curl asking several addresses at once) must resume.
      static constexpr unsigned char kContexto[] = "quorel-sefaz-sim";
      if (SSL_CTX_set_session_id_context(&ctx, kContexto, sizeof kContexto - 1) != 1) {
        erro = "contexto de sessão: " + MensagemOpenSSL("");
        return false;
      }
    }
    return true;
  }

  // Stops at the time limit or on SIGTERM/SIGINT (blocked in every thread; see main).
  void Vigiar(httplib::SSLServer& srv) {
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    const auto fim = std::chrono::steady_clock::now() + std::chrono::duration<double>(FOpcoes.Limite);
    for (;;) {
      const auto resta = fim - std::chrono::steady_clock::now();
      if (resta <= std::chrono::nanoseconds(0)) break;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(resta).count();
      const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      const int s = sigtimedwait(&sinais, nullptr, &ts);
      if (s == SIGTERM || s == SIGINT) break;
    }
    FParada.Parar();
    // A stop before the server runs is ignored by the library: wait until it runs (or has ended).
    while (!FEscutaTerminou && !srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    srv.stop();
  }

  // Records the request; returns its number.
  std::size_t Registrar(const httplib::Request& req) {
    const std::size_t numero = FGravador.ProximoNumero();
    std::vector<TCabecalho> cabecalhos;
    for (const auto& [nome, valor] : req.headers)
      if (nome != "REMOTE_ADDR" && nome != "REMOTE_PORT" && nome != "LOCAL_ADDR" && nome != "LOCAL_PORT")
        cabecalhos.push_back({nome, valor});
    FGravador.Gravar(numero, req.method + " " + req.target + " " + req.version, cabecalhos, req.body,
                     SujeitoCliente(req.ssl));
    return numero;
  }

  void Anotar(std::size_t numero, const httplib::Request& req, const std::string& leiaute, int status,
              const std::string& regra) const {
    if (FOpcoes.Silencioso) return;
    std::ostringstream log;
    log << "quorel-sefaz-sim: " << numero << " " << req.method << " " << req.path << " " << leiaute << " -> "
        << status << (regra.empty() ? "" : " [" + regra + "]") << "\n";
    std::cerr << log.str();
  }

  void Atender(const httplib::Request& req, httplib::Response& res) {
    const std::size_t numero = Registrar(req);
    const TPedidoStatus pedido = ReconhecerPedido(req.body);
    std::string regra;
    const TAcao acao = FCenario.Escolher(req.path, pedido.Reconhecido ? pedido.Leiaute.Id : "", &regra);
    const int status = Responder(req, res, pedido, acao, req.ssl ? SSL_get_fd(req.ssl) : -1);
    Anotar(numero, req, pedido.Reconhecido ? pedido.Leiaute.Id : "?", status, regra);
  }

  // GET <path>?wsdl: the WSDL of the layout the path names, under the scenario's faults; any other GET
  // is a 404 page.
  void AtenderGet(const httplib::Request& req, httplib::Response& res) {
    const std::size_t numero = Registrar(req);
    const std::optional<TLeiaute> leiaute =
        req.has_param("wsdl") ? LeiauteDoCaminho(req.path) : std::optional<TLeiaute>();
    std::string regra;
    const TAcao acao = FCenario.Escolher(req.path, leiaute ? leiaute->Id : "", &regra);
    const int fd = req.ssl ? SSL_get_fd(req.ssl) : -1;
    int status = 0;
    if (const std::optional<int> falha = ResponderFalha(res, acao, NsSoap12, fd)) {
      status = *falha;
    } else if (!leiaute || (acao.StatusHttp && *acao.StatusHttp >= 300)) {
      status = acao.StatusHttp.value_or(404);
      res.status = status;
      res.set_content(PaginaHtml(status, TextoStatus(status)), "text/html; charset=utf-8");
    } else {
      status = res.status = acao.StatusHttp.value_or(200);
      res.set_content(MontarWsdl(*leiaute, "https://" + req.get_header_value("Host") + req.path,
                                 acao.WsdlNamespace.value_or("")),
                      acao.TipoConteudo.value_or("text/xml; charset=utf-8"));
    }
    Anotar(numero, req, leiaute ? "wsdl:" + leiaute->Id : "?", status, regra);
  }

  // The reply's status and body, with the scenario's content type when it gives one.
  static int Definir(httplib::Response& res, const TAcao& acao, int status, std::string corpo,
                     const std::string& tipo) {
    res.status = status;
    res.set_content(std::move(corpo), acao.TipoConteudo.value_or(tipo));
    return status;
  }

  // The faults any request can meet (delay, reset, broken TLS, silence, SOAP fault, HTML, text,
  // empty or junk body): the status for the log (0 when the connection was dropped), or nullopt
  // when the action holds none of them.
  std::optional<int> ResponderFalha(httplib::Response& res, const TAcao& acao, std::string_view nsEnvelope,
                                    int fd) {
    if (acao.AtrasoMs > 0 && !FParada.Esperar(acao.AtrasoMs, fd)) {
      Derrubar(fd);
      return 0;
    }
    const std::string tipoSoap = TipoConteudoSoap(nsEnvelope);
    auto definir = [&](int status, std::string corpo, const std::string& tipo) {
      return Definir(res, acao, status, std::move(corpo), tipo);
    };
    switch (acao.Falha) {
      case TFalha::Reset:
        Derrubar(fd);
        return 0;
      case TFalha::Tls: {
        static constexpr char lixo[] = "\x17\x03\x03\x00\x10QUOREL-SIM-TLS!!";
        [[maybe_unused]] const ssize_t n = ::send(fd, lixo, sizeof lixo - 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Derrubar(fd);
        return 0;
      }
      case TFalha::Silencio:
        FParada.Esperar(-1, fd);
        Derrubar(fd);
        return 0;
      case TFalha::Soap:
        return definir(
            acao.StatusHttp.value_or(500),
            MontarFalhaSoap(nsEnvelope, "Server was unable to process request. ---> Falha simulada"),
            tipoSoap);
      case TFalha::Html:
        return definir(acao.StatusHttp.value_or(200),
                       PaginaHtml(acao.StatusHttp.value_or(200), "Página simulada"),
                       "text/html; charset=utf-8");
      case TFalha::Texto:
        return definir(acao.StatusHttp.value_or(200), "Falha simulada", "text/plain; charset=utf-8");
      case TFalha::Vazio:
        return definir(acao.StatusHttp.value_or(200), "", tipoSoap);
      case TFalha::Lixo:
        return definir(acao.StatusHttp.value_or(200), std::string("\x01\xff\xfe lixo \x80 <<>", 13),
                       tipoSoap);
      default:
        break;
    }
    return std::nullopt;
  }

  // Fills the reply; returns the status for the log (0 when the connection was dropped).
  int Responder(const httplib::Request& req, httplib::Response& res, const TPedidoStatus& pedido,
                const TAcao& acao, int fd) {
    const std::string nsEnvelope = pedido.NsEnvelope.empty() ? std::string(NsSoap12) : pedido.NsEnvelope;
    if (const std::optional<int> falha = ResponderFalha(res, acao, nsEnvelope, fd)) return *falha;
    const std::string tipoSoap = TipoConteudoSoap(nsEnvelope);
    auto definir = [&](int status, std::string corpo, const std::string& tipo) {
      return Definir(res, acao, status, std::move(corpo), tipo);
    };
    auto resposta = [&] { return MontarResposta(pedido, acao, AgoraSefaz(FOpcoes.Agora)); };

    switch (acao.Falha) {
      case TFalha::Truncado:
      case TFalha::Enorme:
        if (pedido.Reconhecido) return Fluxo(res, acao, resposta(), tipoSoap);
        break;
      case TFalha::Gotejar:
        if (pedido.Reconhecido) return Gotejar(res, acao, resposta(), tipoSoap, fd);
        break;
      case TFalha::Nua:
        if (pedido.Reconhecido)
          return definir(acao.StatusHttp.value_or(200),
                         R"(<?xml version="1.0" encoding="utf-8"?>)" +
                             MontarDocumento(pedido, acao, AgoraSefaz(FOpcoes.Agora)),
                         tipoSoap);
        break;
      default:  // Entidades and Nenhuma: the reply below; the rest answered above
        break;
    }

    if (!pedido.Reconhecido)
      return definir(
          500, MontarFalhaSoap(nsEnvelope, "Server was unable to process request. ---> " + pedido.Motivo),
          tipoSoap);
    if (FOpcoes.Estrito) {
      if (const std::string recusa = RecusaEstrita(pedido, AcaoRecebida(req)); !recusa.empty())
        return definir(500, MontarFalhaSoap(nsEnvelope, recusa), tipoSoap);
      // The document against its schema, as the authoriser validates it before anything else.
      if (CUFForaDoSchema(pedido)) {
        TAcao schema = acao;
        schema.CStat = 215;
        schema.XMotivo = XMotivoPadrao(215);
        return definir(200, MontarResposta(pedido, schema, AgoraSefaz(FOpcoes.Agora)), tipoSoap);
      }
    }
    if (acao.StatusHttp && *acao.StatusHttp == 500)
      return definir(500, MontarFalhaSoap(nsEnvelope, "Server was unable to process request."), tipoSoap);
    if (acao.StatusHttp && *acao.StatusHttp >= 300)
      return definir(*acao.StatusHttp, PaginaHtml(*acao.StatusHttp, TextoStatus(*acao.StatusHttp)),
                     "text/html; charset=utf-8");
    return definir(acao.StatusHttp.value_or(200), resposta(), tipoSoap);
  }

  // The whole reply, a few bytes at a time: each piece arrives before any sensible time-out, the
  // whole never does. Ends when the client hangs up or the simulator stops.
  int Gotejar(httplib::Response& res, const TAcao& acao, std::string corpo, const std::string& tipo, int fd) {
    res.status = acao.StatusHttp.value_or(200);
    auto dados = std::make_shared<std::string>(std::move(corpo));
    res.set_content_provider(
        dados->size(), acao.TipoConteudo.value_or(tipo),
        [this, dados, fd, gota = acao.GotaMs](std::size_t offset, std::size_t length,
                                              httplib::DataSink& sink) {
          if (offset > 0 && !FParada.Esperar(gota, fd)) return false;
          const std::size_t n = std::min({length, dados->size() - offset, std::size_t{8}});
          return sink.write(dados->data() + offset, n);
        });
    return res.status;
  }

  // Truncated or huge reply, streamed with its length announced up front.
  int Fluxo(httplib::Response& res, const TAcao& acao, std::string corpo, const std::string& tipo) {
    res.status = acao.StatusHttp.value_or(200);
    std::size_t total = corpo.size();
    std::size_t enviar = total;
    if (acao.Falha == TFalha::Enorme) {
      // A comment after the declaration pads the reply; the document stays well-formed.
      const std::size_t declaracao = corpo.find("?>") + 2;
      const std::size_t minimo = corpo.size() + 7;
      total = enviar = std::max(acao.Tamanho, minimo);
      corpo.insert(declaracao, "<!--" + std::string(total - minimo, ' ') + "-->");
    } else {
      enviar = total / 2;
    }
    auto dados = std::make_shared<std::string>(std::move(corpo));
    res.set_content_provider(
        total, acao.TipoConteudo.value_or(tipo),
        [dados, enviar](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          if (offset >= enviar) return false;  // closes the connection mid-body
          const std::size_t n = std::min({length, enviar - offset, std::size_t{64} << 10});
          return sink.write(dados->data() + offset, n);
        });
    return res.status;
  }

  const TOpcoes& FOpcoes;
  TGravador FGravador;
  TCenario FCenario;
  TParada FParada;
  std::atomic<bool> FEscutaTerminou{false};
};

}  // namespace
}  // namespace quorel::sim

int main(int argc, char** argv) {
  using namespace quorel::sim;
  TOpcoes o;
  CLI::App app{
      "quorel-sefaz-sim: simulador local dos serviços de status da SEFAZ (HTTPS com certificado de cliente)"};
  app.add_option("--certificado", o.Certificado, "certificado do servidor em PEM (pode trazer a cadeia)")
      ->required()
      ->check(CLI::ExistingFile);
  app.add_option("--chave", o.Chave, "chave privada do servidor em PEM")
      ->required()
      ->check(CLI::ExistingFile);
  app.add_option("--ca-cliente", o.CaCliente, "exige certificado de cliente emitido por esta CA (PEM)")
      ->check(CLI::ExistingFile);
  app.add_option("--host", o.Host, "endereço de escuta")->capture_default_str();
  app.add_option("--porta", o.Porta, "porta; 0 escolhe uma livre")->capture_default_str();
  app.add_option("--arquivo-porta", o.ArquivoPorta, "grava a porta escolhida neste arquivo");
  app.add_option("--limite", o.Limite, "encerra após estes segundos")->capture_default_str();
  app.add_option("--registro", o.Registro, "pasta onde cada requisição recebida é gravada");
  app.add_option("--regra", o.Regras, "regra do cenário (repetível), p.ex. \"servico=cte n=2 cstat=108\"");
  app.add_option("--cenario", o.Cenario, "arquivo de cenário: uma regra por linha, # comenta")
      ->check(CLI::ExistingFile);
  app.add_option("--agora", o.Agora, "dhRecbto fixo das respostas, p.ex. 2026-12-12T10:00:00-03:00");
  app.add_option("--tls-max", o.TlsMax, "versão máxima de TLS aceita (1.0, 1.1, 1.2, 1.3)");
  app.add_flag("--estrito", o.Estrito,
               "recusa (SOAP fault) ação, namespace, elemento do corpo ou cabeçalho SOAP fora das variantes "
               "documentadas do leiaute, e responde 215 a cUF fora do schema");
  app.add_flag("--silencioso", o.Silencioso, "não registra as requisições no stderr");
  app.add_flag("--dhe-1024", o.Dhe1024,
               "só troca de chaves DHE em TLS 1.2, com grupo Diffie-Hellman de 1024 bits (servidor fraco)");
  CLI11_PARSE(app, argc, argv);

  // Signals are taken by the watcher thread only; a peer that vanishes must not kill the process.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGTERM);
  sigaddset(&sinais, SIGINT);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  try {
    TSimulador sim(o);
    return sim.Executar();
  } catch (const std::exception& e) {
    std::cerr << "quorel-sefaz-sim: " << e.what() << "\n";
    return 2;
  }
}
