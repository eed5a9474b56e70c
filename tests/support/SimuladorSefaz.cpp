/*
 * Drives the SEFAZ simulator program. The constructor builds the command line from TOpcoes, starts
 * the simulator with its output captured and reads the port from its first line. The simulator
 * records each request as an .http file, with an optional .cliente file of the same name, in a
 * folder inside FPasta. Requisicoes parses these files in file-name order, and EsperarRequisicoes
 * sleeps on inotify until enough of them exist.
 */
#include "tests/support/SimuladorSefaz.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorel::teste {
namespace {

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  // Lengths are compared first. Each byte goes through unsigned char before tolower, since tolower
  // is undefined for negative values other than EOF. With this, "Content-Type" and "content-type"
  // match.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

TRequisicaoGravada LerGravacao(const std::filesystem::path& http) {
  std::ifstream f(http, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string texto = ss.str();
  TRequisicaoGravada r;
  std::size_t pos = 0;
  // Returns the text up to the next '\n', without it, and moves past it. With no '\n' left it
  // returns the rest and leaves pos at the end, so later calls return empty strings.
  auto linha = [&] {
    const std::size_t fim = texto.find('\n', pos);
    std::string l = texto.substr(pos, fim - pos);
    pos = fim == std::string::npos ? texto.size() : fim + 1;
    return l;
  };
  std::istringstream primeira(linha());
  // The request line is split on spaces; any word after the path is dropped.
  primeira >> r.Metodo >> r.Caminho;
  // Headers run until the first empty line. A file with no blank line takes every line as a header
  // and leaves the body empty.
  for (std::string l = linha(); !l.empty(); l = linha()) {
    const std::size_t dp = l.find(": ");
    // A line without ": " becomes a name with an empty value.
    r.Cabecalhos.emplace_back(l.substr(0, dp), dp == std::string::npos ? "" : l.substr(dp + 2));
  }
  r.Corpo = texto.substr(pos);
  std::filesystem::path cliente = http;
  cliente.replace_extension(".cliente");
  // Reads up to a NUL byte, which means the whole file when it has none. A missing file leaves the
  // subject empty.
  if (std::ifstream c{cliente, std::ios::binary}) std::getline(c, r.SujeitoCliente, '\0');
  return r;
}

}  // namespace

std::string TRequisicaoGravada::Cabecalho(std::string_view nome) const {
  // When a header is repeated, the first one's value wins.
  for (const auto& [n, v] : Cabecalhos)
    if (IguaisSemCaixa(n, nome)) return v;
  return {};
}

std::string TSimuladorSefaz::PastaPki() {
  return QUOREL_PKI_DIR;
}
std::string TSimuladorSefaz::Executavel() {
  return QUOREL_SEFAZ_SIM;
}

TSimuladorSefaz::TSimuladorSefaz(TOpcoes o) {
  const std::string pki = PastaPki();
  // File names are joined to the PKI folder, and a default name is used when one is empty.
  std::vector<std::string> args = {Executavel(),
                                   "--certificado",
                                   pki + "/" + (o.Certificado.empty() ? "server-chain.pem" : o.Certificado),
                                   "--chave",
                                   pki + "/" + (o.Chave.empty() ? "server.key" : o.Chave),
                                   "--registro",
                                   FPasta.Arquivo("registro"),
                                   "--limite",
                                   std::to_string(o.LimiteSegundos)};
  if (o.ExigirCertificadoCliente)
    args.insert(args.end(), {"--ca-cliente", o.CaCliente.empty() ? pki + "/ca-bundle.pem" : o.CaCliente});
  if (!o.TlsMax.empty()) args.insert(args.end(), {"--tls-max", o.TlsMax});
  if (!o.Agora.empty()) args.insert(args.end(), {"--agora", o.Agora});
  if (o.Estrito) args.emplace_back("--estrito");
  if (o.Dhe1024) args.emplace_back("--dhe-1024");
  // Adds one --regra per rule, in the given order, which matters because the first matching rule
  // answers.
  for (const std::string& r : o.Regras) args.insert(args.end(), {"--regra", r});
  FProcesso = std::make_unique<TProcesso>(
      TOpcoesProcesso{.Argv = std::move(args), .Saida = TDestinoSaida::dsCapturada});

  // The simulator prints the chosen port on its first line once it listens. Its start is bounded by
  // the clock, generously: on a loaded machine (sanitizer builds, parallel tests) it can take seconds.
  // The rest of its output is not read.
  FPorta = std::atoi(FProcesso->LerLinha(std::chrono::seconds(60)).value_or("").c_str());
  FProcesso->FecharCaptura();
  // When this throws, FProcesso and FPasta, already built, are destroyed as members of a failed
  // constructor.
  if (FPorta <= 0) throw std::runtime_error("o simulador não informou a porta");
}

TSimuladorSefaz::~TSimuladorSefaz() = default;

int TSimuladorSefaz::Parar() {
  return FProcesso->Parar(std::chrono::seconds(10));  // a sanitizer build takes its time to end
}

bool TSimuladorSefaz::EsperarFim(double segundos) {
  // Converts seconds to milliseconds, truncating, so 0.3 becomes 300 ms. A returned value means
  // the process ended.
  return FProcesso->Esperar(std::chrono::milliseconds(static_cast<long long>(segundos * 1000))).has_value();
}

std::string TSimuladorSefaz::Url(std::string_view caminho) const {
  return "https://127.0.0.1:" + std::to_string(FPorta) + std::string(caminho);
}

bool TSimuladorSefaz::EsperarRequisicoes(std::size_t n, std::chrono::milliseconds limite) const {
  const std::filesystem::path pasta = FPasta.Caminho() / "registro";
  // The folder is created here so the watch can be set even before the simulator has made it.
  std::filesystem::create_directories(pasta);
  // Woken by each recording the simulator renames into place; the count is read after every wake.
  const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) throw std::runtime_error(std::string("inotify_init1: ") + std::strerror(errno));
  // Closes the inotify descriptor on every way out, including the throws below.
  const struct TFechar {
    int Fd;
    ~TFechar() { ::close(Fd); }
  } dono{fd};
  // The watch exists before the first count, so a recording that lands between a count and the
  // poll still leaves an event and wakes the poll.
  if (inotify_add_watch(fd, pasta.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
    throw std::runtime_error(std::string("inotify_add_watch: ") + std::strerror(errno));
  const auto prazo = std::chrono::steady_clock::now() + limite;
  for (;;) {
    if (Requisicoes().size() >= n) return true;
    const auto resta =
        std::chrono::ceil<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now()).count();
    if (resta <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // EINTR just loops back to count again; any other poll failure throws.
    if (::poll(&p, 1, static_cast<int>(resta)) < 0 && errno != EINTR)
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    alignas(inotify_event) char eventos[4096];
    // The descriptor is non-blocking, so this loop drains every queued event and stops when read
    // fails. Only the wake-up matters, not what the events contain.
    while (::read(fd, eventos, sizeof eventos) > 0) {
    }
  }
}

std::vector<TRequisicaoGravada> TSimuladorSefaz::Requisicoes() const {
  std::vector<std::filesystem::path> arquivos;
  const std::filesystem::path pasta = FPasta.Caminho() / "registro";
  // Before the first recording the folder may not exist, and then the list is empty.
  if (std::filesystem::exists(pasta))
    for (const auto& e : std::filesystem::directory_iterator(pasta))
      if (e.path().extension() == ".http") arquivos.push_back(e.path());
  // Sorted by path, so the order is that of the file names.
  std::sort(arquivos.begin(), arquivos.end());
  std::vector<TRequisicaoGravada> r;
  for (const auto& a : arquivos) r.push_back(LerGravacao(a));
  return r;
}

}  // namespace quorel::teste
