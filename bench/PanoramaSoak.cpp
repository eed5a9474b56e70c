// Soak of the panorama in one process, as a monitor left running for weeks would run it: N rounds
// (default 1000) of all UFs × four families against the local SEFAZ simulator, with the rate rules
// on and their clock moved on past the minimum interval each round, so that every round calls every
// endpoint. Resident memory and open file descriptors are sampled after each round; they must stay
// flat (within 10 % of the figure after the warm-up rounds). Prints a table and exits 1 when not flat.
//
//   bench_panorama_soak [--rodadas N] [--token] [--monitor]
//
// --token uses the test PKI's SoftHSM2 token instead of the PFX. --monitor adds what a watch runs beside
// its rounds: the metrics fed and served on loopback while three clients trickle a byte at a time at
// the server and a scrape after each round must still be answered, and an --ao-mudar command for every
// change, with MDF-e answering 108 on every other round (27 UFs flip each round). Needs the test PKI in
// build/pki (ctest's `pki` fixture, or tools/mkpki.sh build/pki). Loopback only.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/MonitorSoak.h"
#include "cli/Demonstracao.h"
#include "dfe/PastaDosSchemas.h"
#include "tests/support/SimuladorSefaz.h"
#include "verificacao/TPanorama.h"

namespace {

namespace fs = std::filesystem;
using quorel::teste::TSimuladorSefaz;

constexpr unsigned kAquecimento = 50;  // rounds before the reference figures are taken

long MemoriaResidenteKB() {
  std::ifstream f("/proc/self/statm");
  long total = 0, residente = 0;
  f >> total >> residente;
  return residente * (::sysconf(_SC_PAGESIZE) / 1024);
}

int DescritoresAbertos() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
  }
  return n - 1;  // the one opendir holds
}

struct TAmostra {
  unsigned Rodada;
  long RssKB;
  int Fds;
  std::size_t Chamados;
  double Segundos;
};

// Every other MDF-e call answers 108, so that every round flips the 27 UFs it serves.
std::vector<std::string> RegrasAlternadas(unsigned rodadas) {
  std::vector<std::string> r;
  for (unsigned n = 2; n <= rodadas; n += 2)
    r.push_back("servico=mdfe n=" + std::to_string(n) + " cstat=108");
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned rodadas = 1000;
  bool token = false, monitor = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rodadas") == 0 && i + 1 < argc)
      rodadas = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    else if (std::strcmp(argv[i], "--token") == 0)
      token = true;
    else if (std::strcmp(argv[i], "--monitor") == 0)
      monitor = true;
  }
  const std::string pki = TSimuladorSefaz::PastaPki();
  if (token) {
    ::setenv("SOFTHSM2_CONF", (pki + "/softhsm2.conf").c_str(), 1);
    ::setenv("QUOREL_PKCS11_MODULE", "/usr/lib/softhsm/libsofthsm2.so", 1);
  } else {
    ::setenv("QUOREL_PKCS11_MODULE", "", 1);
  }

  const fs::path pasta = fs::temp_directory_path() / ("quorel-soak-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  ::setenv("XDG_DATA_HOME", (pasta / "dados").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (pasta / "config").c_str(), 1);
  // its request log goes to stderr
  TSimuladorSefaz sim({.Regras = monitor ? RegrasAlternadas(rodadas) : std::vector<std::string>{},
                       .LimiteSegundos = 24 * 3600});
  std::ofstream(pasta / "servicos.ini") << quorel::cli::IniApontandoPara(sim.Porta());

  quorel::TOpcoesPanorama o;
  if (token)
    o.Ajustes.Certificado = {.NumeroSerie = "7A3B0C0D", .Senha = quorel::TTextoSecreto("1234")};
  else
    o.Ajustes.Certificado = {.ArquivoPFX = pki + "/client-aes.pfx",
                             .Senha = quorel::TTextoSecreto("senha123")};
  o.Ajustes.PastaLogs = pasta / "Logs";
  o.Ajustes.PastaSchemas = quorel::PastaDosSchemas();
  o.Ajustes.IniServicos = (pasta / "servicos.ini").string();
  o.Ajustes.TempoLimiteMs = 10000;
  o.Sonda = "127.0.0.1:" + std::to_string(sim.Porta());
  // Each round the rules' clock is one minimum interval and a second further on.
  unsigned rodada = 0;
  const auto origem = quorel::TLimiteChamadas::TRelogio::now();
  o.Relogio = [&] {
    return origem + (quorel::TLimiteChamadas::kIntervaloMinimo + std::chrono::seconds(1)) * rodada;
  };

  quorel::TPanorama panorama(std::move(o));
  std::optional<quorel::bench::TMonitorSoak> vigia;
  if (monitor) vigia.emplace();
  std::vector<TAmostra> amostras;
  std::size_t falhas = 0;
  const auto inicio = std::chrono::steady_clock::now();
  for (rodada = 1; rodada <= rodadas; ++rodada) {
    const quorel::TResultadoPanorama& r = panorama.Rodar();
    std::size_t chamados = 0;
    for (const quorel::TEndpoint& e : r.Endpoints) {
      if (e.Espera.Motivo != quorel::TLimiteChamadas::TMotivo::mcNenhum) {
        std::cerr << "rodada " << rodada << ": " << e.URL << " não foi chamado (regras de frequência)\n";
        return 2;
      }
      if (e.Resposta.Retorno.cStat == 107 || (monitor && e.Resposta.Retorno.cStat == 108))
        ++chamados;
      else  // a call that failed (a time-out on a loaded machine) is counted, not fatal
        std::cerr << "rodada " << rodada << ": " << e.URL << ": " << e.Resposta.TextoErro << "\n";
    }
    if (vigia) vigia->Rodada(r);
    falhas += r.Endpoints.size() - chamados;
    // The logs are the user's to keep; here they would only fill the disk.
    if (rodada % 100 == 0) {
      std::error_code ec;
      for (const auto& sub : fs::directory_iterator(pasta / "Logs", ec)) fs::remove_all(sub.path(), ec);
      for (const char* f : {"NFe", "CTe", "NFCe", "MDFe"}) fs::create_directories(pasta / "Logs" / f, ec);
    }
    amostras.push_back({rodada, MemoriaResidenteKB(), DescritoresAbertos(), chamados,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count()});
  }

  if (vigia) vigia->Concluir();
  const bool monitorBem = !vigia || vigia->Relatar(std::cout);
  std::cout << "rodada  RSS(KB)  fds  respostas-107  s\n";
  for (const TAmostra& a : amostras)
    if (a.Rodada == 1 || a.Rodada == 10 || a.Rodada % 100 == 0 || a.Rodada == kAquecimento ||
        a.Rodada == rodadas)
      std::printf("%6u %8ld %4d %10zu %6.0f\n", a.Rodada, a.RssKB, a.Fds, a.Chamados, a.Segundos);
  if (amostras.size() <= kAquecimento) return monitorBem ? 0 : 1;
  const TAmostra& ref = amostras[kAquecimento - 1];
  long rssMax = 0;
  int fdsMax = 0;
  for (std::size_t i = kAquecimento; i < amostras.size(); ++i) {
    rssMax = std::max(rssMax, amostras[i].RssKB);
    fdsMax = std::max(fdsMax, amostras[i].Fds);
  }
  const double crescimento = 100.0 * static_cast<double>(rssMax - ref.RssKB) / static_cast<double>(ref.RssKB);
  std::printf(
      "após a rodada %u: RSS %ld KB, máximo depois %ld KB (%+.1f %%); fds %d, máximo depois %d; "
      "chamadas sem 107: %zu\n",
      kAquecimento, ref.RssKB, rssMax, crescimento, ref.Fds, fdsMax, falhas);
  std::error_code ec;
  fs::remove_all(pasta, ec);
  const int folga = vigia ? quorel::bench::TMonitorSoak::kDescritoresDeTransito : 0;
  return crescimento <= 10.0 && fdsMax <= ref.Fds + folga && monitorBem ? 0 : 1;
}
