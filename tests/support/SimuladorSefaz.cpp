#include "tests/support/SimuladorSefaz.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace quorel::teste {
namespace {

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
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
  auto linha = [&] {
    const std::size_t fim = texto.find('\n', pos);
    std::string l = texto.substr(pos, fim - pos);
    pos = fim == std::string::npos ? texto.size() : fim + 1;
    return l;
  };
  std::istringstream primeira(linha());
  primeira >> r.Metodo >> r.Caminho;
  for (std::string l = linha(); !l.empty(); l = linha()) {
    const std::size_t dp = l.find(": ");
    r.Cabecalhos.emplace_back(l.substr(0, dp), dp == std::string::npos ? "" : l.substr(dp + 2));
  }
  r.Corpo = texto.substr(pos);
  std::filesystem::path cliente = http;
  cliente.replace_extension(".cliente");
  if (std::ifstream c{cliente, std::ios::binary}) std::getline(c, r.SujeitoCliente, '\0');
  return r;
}

}  // namespace

std::string TRequisicaoGravada::Cabecalho(std::string_view nome) const {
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
  std::string modelo = (std::filesystem::temp_directory_path() / "quorel-sim-XXXXXX").string();
  if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
  FPasta = modelo;

  const std::string pki = PastaPki();
  std::vector<std::string> args = {Executavel(),
                                   "--certificado",
                                   pki + "/server-chain.pem",
                                   "--chave",
                                   pki + "/server.key",
                                   "--registro",
                                   FPasta + "/registro",
                                   "--limite",
                                   std::to_string(o.LimiteSegundos)};
  if (o.ExigirCertificadoCliente)
    args.insert(args.end(), {"--ca-cliente", o.CaCliente.empty() ? pki + "/ca-bundle.pem" : o.CaCliente});
  if (!o.TlsMax.empty()) args.insert(args.end(), {"--tls-max", o.TlsMax});
  if (!o.Agora.empty()) args.insert(args.end(), {"--agora", o.Agora});
  if (o.Estrito) args.emplace_back("--estrito");
  for (const std::string& r : o.Regras) args.insert(args.end(), {"--regra", r});

  int tubo[2];
  if (pipe(tubo) != 0) throw std::runtime_error("pipe falhou");
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&acoes, tubo[0]);
  posix_spawn_file_actions_addclose(&acoes, tubo[1]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int erro = posix_spawn(&FPid, argv[0], &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  close(tubo[1]);
  if (erro != 0) {
    close(tubo[0]);
    std::filesystem::remove_all(FPasta);
    throw std::runtime_error("não foi possível iniciar " + args[0]);
  }

  // The simulator prints the chosen port on its first line once it listens. Its start is bounded by
  // the clock, generously: on a loaded machine (sanitizer builds, parallel tests) it can take seconds.
  std::string saida;
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (saida.find('\n') == std::string::npos && std::chrono::steady_clock::now() < prazo) {
    pollfd p{tubo[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[64];
    const ssize_t n = read(tubo[0], buf, sizeof buf);
    if (n <= 0) break;
    saida.append(buf, static_cast<std::size_t>(n));
  }
  close(tubo[0]);
  FPorta = std::atoi(saida.c_str());
  if (FPorta <= 0) {
    Parar();
    std::filesystem::remove_all(FPasta);
    throw std::runtime_error("o simulador não informou a porta");
  }
}

TSimuladorSefaz::~TSimuladorSefaz() {
  Parar();
  std::error_code ec;
  std::filesystem::remove_all(FPasta, ec);
}

int TSimuladorSefaz::Parar() {
  if (FPid <= 0) return -1;
  kill(FPid, SIGTERM);
  // A simulator that does not end within 10 s is killed, so a test never hangs on it.
  if (!EsperarFim(10)) kill(FPid, SIGKILL);
  int status = 0;
  waitpid(FPid, &status, 0);
  FPid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TSimuladorSefaz::EsperarFim(double segundos) {
  for (double t = 0; t < segundos; t += 0.02) {
    siginfo_t info{};
    if (FPid <= 0 || (waitid(P_PID, static_cast<id_t>(FPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                      info.si_pid == FPid))
      return true;
    usleep(20000);
  }
  return false;
}

std::string TSimuladorSefaz::Url(std::string_view caminho) const {
  return "https://127.0.0.1:" + std::to_string(FPorta) + std::string(caminho);
}

std::vector<TRequisicaoGravada> TSimuladorSefaz::Requisicoes() const {
  std::vector<std::filesystem::path> arquivos;
  const std::filesystem::path pasta = FPasta + "/registro";
  if (std::filesystem::exists(pasta))
    for (const auto& e : std::filesystem::directory_iterator(pasta))
      if (e.path().extension() == ".http") arquivos.push_back(e.path());
  std::sort(arquivos.begin(), arquivos.end());
  std::vector<TRequisicaoGravada> r;
  for (const auto& a : arquivos) r.push_back(LerGravacao(a));
  return r;
}

}  // namespace quorel::teste
