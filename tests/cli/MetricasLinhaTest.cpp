// quorel-status --metricas in a watch: /metrics fetched over loopback and accepted by promtool, the
// textfile written atomically, and a real Prometheus on 127.0.0.1 scraping it and answering the value
// back through its HTTP API, while scrapes make no SEFAZ call.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/Demonstracao.h"
#include "cli/ProcessoFilho.h"
#include "tests/cli/RodarQuorelStatus.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PortaLocal.h"
#include "tests/support/SimuladorSefaz.h"

namespace quorel::cli {
namespace {

namespace fs = std::filesystem;
using teste::LerArquivo;
using teste::TSimuladorSefaz;

// The body of a GET on loopback; empty when it failed.
std::string Obter(const std::string& url) {
  CURL* c = curl_easy_init();
  if (!c) return {};
  std::string corpo;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 5000L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(
      c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t, size_t n, void* s) {
        static_cast<std::string*>(s)->append(p, n);
        return n;
      });
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
  const CURLcode r = curl_easy_perform(c);
  curl_easy_cleanup(c);
  return r == CURLE_OK ? corpo : std::string();
}

// Waits for `pronto`, checking every 50 ms, at most `limite`: the child writing its textfile and a
// Prometheus answering its query API offer nothing to wait on but asking again.
bool Esperar(const std::function<bool()>& pronto, std::chrono::seconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (std::chrono::steady_clock::now() < fim) {
    if (pronto()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pronto();
}

class MetricasLinha : public ::testing::Test {
 protected:
  void SetUp() override {
    FPasta = fs::temp_directory_path() / ("quorel-metricas-cli-" + std::to_string(::getpid()));
    fs::remove_all(FPasta);
    fs::create_directories(FPasta);
    ::setenv("QUOREL_TESTE_SENHA", "senha123", 1);
    ::setenv("QUOREL_PKCS11_MODULE", "", 1);
    ::setenv("XDG_DATA_HOME", (FPasta / "dados").c_str(), 1);
    FSim = std::make_unique<TSimuladorSefaz>();
    std::ofstream(FPasta / "servicos.ini") << IniApontandoPara(FSim->Porta());
  }
  void TearDown() override {
    FQuorel.reset();
    FSim.reset();
    fs::remove_all(FPasta);
  }

  // The arguments of a panorama of MDF-e in every UF writing the textfile.
  std::vector<std::string> Panorama() const {
    return {"--pfx",
            TSimuladorSefaz::PastaPki() + "/client-aes.pfx",
            "--senha-env",
            "QUOREL_TESTE_SENHA",
            "--servicos",
            (FPasta / "servicos.ini").string(),
            "--logs",
            (FPasta / "Logs").string(),
            "--sonda",
            "127.0.0.1:" + std::to_string(FSim->Porta()),
            "--todas-ufs",
            "--familias",
            "MDFe",
            "--json",
            "--metricas-arquivo",
            (FPasta / "quorel.prom").string()};
  }

  // quorel-status watching MDF-e in every UF, serving its metrics on a free loopback port and writing
  // the textfile; returns the /metrics URL once the first round is done.
  std::string Vigiar() {
    std::vector<std::string> args = {QUOREL_BINARY_DIR "/bin/quorel-status"};
    for (std::string& a : Panorama()) args.push_back(std::move(a));
    args.insert(args.end(), {"--rodadas", "1000000", "--metricas", "127.0.0.1:0"});
    FQuorel = std::make_unique<TProcessoFilho>(args, (FPasta / "out").string(), (FPasta / "err").string());
    const std::string marca = "quorel-status: métricas em ";
    EXPECT_TRUE(Esperar([&] { return fs::exists(FPasta / "quorel.prom") || !FQuorel->Vivo(); },
                        std::chrono::seconds(120)))
        << LerArquivo(FPasta / "err");
    const std::string erros = LerArquivo(FPasta / "err");
    const auto p = erros.find(marca);
    if (p == std::string::npos) return {};
    return erros.substr(p + marca.size(), erros.find('\n', p) - p - marca.size());
  }

  fs::path FPasta;
  std::unique_ptr<TSimuladorSefaz> FSim;
  std::unique_ptr<TProcessoFilho> FQuorel;
};

TEST_F(MetricasLinha, ServedAndTextfileAreTheSameAndPromtoolAcceptsThem) {
  const std::string url = Vigiar();
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << LerArquivo(FPasta / "err");
  const std::string corpo = Obter(url);
  for (const char* linha :
       {"quorel_servico_em_operacao{uf=\"SP\",familia=\"MDFe\",ambiente=\"producao\"} 1\n",
        "quorel_status_cstat{uf=\"AC\",familia=\"MDFe\",ambiente=\"producao\"} 107\n",
        "quorel_certificado_validade_dias{serie=\""})
    EXPECT_NE(corpo.find(linha), std::string::npos) << linha << "\n" << corpo;
  EXPECT_EQ(LerArquivo(FPasta / "quorel.prom"), corpo) << "no round in between: the same state";
  EXPECT_EQ(Obter(url.substr(0, url.size() - 8) + "/"), "Somente /metrics\n") << "only /metrics";

  const int codigo =
      Rodar({"/bin/sh", "-c", "promtool check metrics < '" + (FPasta / "quorel.prom").string() + "'"},
            (FPasta / "promtool").string());
  EXPECT_EQ(codigo, 0) << LerArquivo(FPasta / "promtool");
  EXPECT_EQ(LerArquivo(FPasta / "promtool"), "");
  std::vector<std::string> restos;
  for (const auto& e : fs::directory_iterator(FPasta))
    if (e.path().filename().string().find("quorel.prom") == 0 && e.path().filename() != "quorel.prom")
      restos.push_back(e.path().filename());
  EXPECT_TRUE(restos.empty()) << "a temporary file of the atomic write was left: " << restos.front();
}

// The textfile replaces only a regular file: a pipe (or, as root, a device) at its path stays as it
// was, and the run says so once, its output and exit code unchanged.
TEST_F(MetricasLinha, ATextfilePathThatIsNoRegularFileIsLeftAsItWas) {
  const fs::path prom = FPasta / "quorel.prom";
  ASSERT_EQ(::mkfifo(prom.c_str(), 0600), 0);
  const teste::TSaida s = teste::RodarQuorelStatus(Panorama(), FPasta);
  EXPECT_EQ(s.Codigo, 0) << s.Erros;
  EXPECT_EQ(s.Erros, "quorel-status: aviso: Métricas: não foi possível gravar " + prom.string() +
                         ": o destino é um FIFO, não um arquivo comum; nada foi alterado\n");
  EXPECT_TRUE(fs::is_fifo(prom));
  EXPECT_EQ(nlohmann::json::parse(s.Saida, nullptr, false)["ufs"].size(), 27u) << s.Saida;
}

TEST_F(MetricasLinha, RealPrometheusScrapesItAndAnswersTheValueWithoutCallingSefaz) {
  const std::string url = Vigiar();
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << LerArquivo(FPasta / "err");
  const std::size_t chamadas = FSim->Requisicoes().size();
  ASSERT_GT(chamadas, 0u);

  const std::string alvo = url.substr(7, url.size() - 7 - 8);  // 127.0.0.1:PORT
  std::ofstream(FPasta / "prometheus.yml") << "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                                              "scrape_configs:\n  - job_name: quorel\n    static_configs:\n"
                                              "      - targets: ['"
                                           << alvo << "']\n";
  const int porta = teste::PortaLivreAbaixoDasEfemeras();
  TProcessoFilho prometheus({"/usr/bin/prometheus", "--config.file=" + (FPasta / "prometheus.yml").string(),
                             "--storage.tsdb.path=" + (FPasta / "tsdb").string(),
                             "--web.listen-address=127.0.0.1:" + std::to_string(porta)},
                            (FPasta / "prometheus.log").string());
  const std::string consulta = "http://127.0.0.1:" + std::to_string(porta) +
                               "/api/v1/query?query=quorel_servico_em_operacao%7Buf%3D%22SP%22%7D";
  nlohmann::json resposta;
  const bool lido = Esperar(
      [&] {
        const std::string r = Obter(consulta);
        if (r.empty()) return false;
        resposta = nlohmann::json::parse(r, nullptr, false);
        return resposta.is_object() && resposta["status"] == "success" && !resposta["data"]["result"].empty();
      },
      std::chrono::seconds(90));
  ASSERT_TRUE(lido) << resposta.dump() << "\n" << LerArquivo(FPasta / "prometheus.log");
  const nlohmann::json& serie = resposta["data"]["result"][0];
  EXPECT_EQ(serie["metric"]["familia"], "MDFe");
  EXPECT_EQ(serie["metric"]["job"], "quorel");
  EXPECT_EQ(serie["value"][1], "1");

  // Several scrapes later (the Prometheus sees the target up), still no new call.
  const std::string up =
      "http://127.0.0.1:" + std::to_string(porta) + "/api/v1/query?query=up%7Bjob%3D%22quorel%22%7D";
  EXPECT_TRUE(
      Esperar([&] { return Obter(up).find("\"value\":[") != std::string::npos; }, std::chrono::seconds(30)));
  EXPECT_EQ(FSim->Requisicoes().size(), chamadas) << "scraping made a SEFAZ call";
}

}  // namespace
}  // namespace quorel::cli
