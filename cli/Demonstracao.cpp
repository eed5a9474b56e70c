/*
 * Runs a full offline demo inside a temporary folder. A shell script builds a test PKI there, and
 * a local SEFAZ simulator is started and reports its port. A copy of the program's options is then
 * pointed at that PKI, a password file, a rewritten services INI and the simulator as the probe.
 * With those options it runs the one-UF check and then the panorama, stops the simulator, and
 * shows the history of just those runs from a history file in the same folder. TPastaTemporaria's
 * destructor removes the folder whether ExecutarDemonstracao returns or throws.
 */
#include "cli/Demonstracao.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "cli/ComandoStatus.h"
#include "cli/HistoricoDaLinha.h"
#include "cli/Panorama.h"
#include "cli/ProcessoFilho.h"
#include "cli/Vigia.h"
#include "dfe/TConfiguracoes.h"
#include "resources/Recursos.h"
#include "verificacao/Familias.h"
#include "xml/Texto.h"

namespace quorel::cli {

namespace fs = std::filesystem;

namespace {

// The temporary folder of one demo, removed with everything in it at the end.
class TPastaTemporaria {
 public:
  // mkdtemp fills in the XXXXXX in place and creates the folder for the owner only; an empty
  // TMPDIR counts as unset.
  TPastaTemporaria() {
    const char* tmp = std::getenv("TMPDIR");
    std::string modelo = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorel-demo.XXXXXX";
    if (!::mkdtemp(modelo.data()))
      throw std::runtime_error("Não foi possível criar a pasta temporária " + modelo);
    FCaminho = modelo;
  }
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  ~TPastaTemporaria() {
    std::error_code e;
    fs::remove_all(FCaminho, e);
  }
  TPastaTemporaria(const TPastaTemporaria&) = delete;
  TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;
  const fs::path& Caminho() const { return FCaminho; }

 private:
  fs::path FCaminho;
};

// Beside the program in a build tree; in an install, the simulator is a helper under libexec/quorel and
// the PKI script data under share/quorel.
fs::path Achar(const std::string& nome) {
  // Candidates are tried in this order, so a copy beside the program wins over an installed one;
  // weakly_canonical folds the "..".
  const fs::path programa = PastaDoPrograma();
  for (const fs::path& p :
       {programa / nome, programa / "../libexec/quorel" / nome, programa / "../share/quorel" / nome}) {
    std::error_code e;
    if (fs::exists(p, e)) return fs::weakly_canonical(p, e);
  }
  throw std::runtime_error(nome +
                           " não encontrado ao lado do programa nem em libexec/quorel ou share/quorel "
                           "(instale o pacote quorel-demo)");
}

// A missing or unreadable file gives an empty string; it only adds the log to error messages.
std::string LerArquivo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string IniApontandoPara(int porta) {
  const std::string local = "https://127.0.0.1:" + std::to_string(porta);
  // The embedded table of every family's component, each once (NF-e and NFC-e share one).
  std::vector<std::string> tabelas;
  for (const TFamilia& f : Familias()) {
    // A component is built only to read its table's resource name; the linear search drops
    // repeats, which is enough for a handful of families.
    std::string nome = f.Kit.Criar()->Configuracoes().WebServices().ResourceName();
    if (std::ranges::find(tabelas, nome) == tabelas.end()) tabelas.push_back(std::move(nome));
  }
  std::string saida;
  for (const std::string& tabela : tabelas) {
    const auto texto = AcharRecurso(tabela);
    if (!texto) throw std::runtime_error("Recurso " + tabela + " não encontrado");
    std::size_t pos = 0;
    // A last line without a newline is still copied, and gets one appended.
    while (pos < texto->size()) {
      std::size_t fim = texto->find('\n', pos);
      if (fim == std::string_view::npos) fim = texto->size();
      std::string linha(texto->substr(pos, fim - pos));
      pos = fim + 1;
      const auto url = linha.find("=https://");
      if (url != std::string::npos) {
        const auto host = url + 9;
        const auto caminho = linha.find('/', host);
        linha =
            linha.substr(0, url + 1) + local + (caminho == std::string::npos ? "/" : linha.substr(caminho));
      }
      saida += linha;
      saida += '\n';
    }
  }
  return saida;
}

int ExecutarDemonstracao(const TOpcoesLinha& o, std::ostream& saida) {
  TPastaTemporaria pasta;
  const fs::path dir = pasta.Caminho();
  const fs::path pki = dir / "pki";
  const std::string log = (dir / "demo.log").string();

  saida << "Demonstração local: PKI de teste, simulador da SEFAZ em 127.0.0.1, nenhum acesso à internet.\n";
  saida << "Pasta temporária: " << dir.string() << "\n" << std::flush;
  // The script's output and errors go to the log, whose text is put into the exception.
  if (Rodar({"/bin/bash", Achar("mkpki.sh").string(), pki.string()}, log) != 0)
    throw std::runtime_error("tools/mkpki.sh falhou: " + LerArquivo(log));

  // The simulator prints its port on its first line once it listens.
  TProcesso sim(
      {.Argv = {Achar("quorel-sefaz-sim").string(), "--certificado", (pki / "server-chain.pem").string(),
                "--chave", (pki / "server.key").string(), "--ca-cliente", (pki / "ca-bundle.pem").string(),
                "--limite", "300", "--silencioso"},
       .Saida = TDestinoSaida::dsCapturada,
       .Erros = TDestinoSaida::dsArquivo,
       .ArquivoErros = log});
  // Waits up to a minute for the port line; no line, or text that is not a number, gives atoi's 0,
  // which counts as a failure below.
  const int porta = std::atoi(sim.LerLinha(std::chrono::minutes(1)).value_or("").c_str());
  sim.FecharCaptura();
  if (porta <= 0) throw std::runtime_error("O simulador da SEFAZ não subiu: " + LerArquivo(log));
  saida << "Simulador da SEFAZ: https://127.0.0.1:" << porta << "\n";

  // A copy, so the caller's options stay as they were; a certificate chosen by serial number and a
  // password taken from the environment are replaced by the test PFX and the password file.
  TOpcoesLinha d = o;
  d.NumeroSerie.clear();
  d.ArquivoPFX = (pki / "client-aes.pfx").string();
  d.SenhaArquivo = (dir / "senha").string();
  d.SenhaVariavel.clear();
  {
    std::ofstream f(d.SenhaArquivo);
    f << "senha123\n";  // the test PKI's password, never a real one
  }
  ::chmod(d.SenhaArquivo.c_str(), 0600);
  d.IniServicos = (dir / "servicos.ini").string();
  std::ofstream(d.IniServicos) << IniApontandoPara(porta);
  d.Sonda = "127.0.0.1:" + std::to_string(porta);
  // A log folder the user gave is kept; otherwise the logs go inside the temporary folder and are
  // deleted with it.
  if (d.PastaLogs.empty()) d.PastaLogs = (dir / "Logs").string();
  if (d.UF.empty()) d.UF = "SP";
  // The demo's runs are kept in its own history, never in the user's.
  d.ArquivoHistorico = (dir / "historico.sqlite").string();

  saida << "\n== Verificação de uma UF (" << d.UF << ") ==\n" << std::flush;
  const int umaUF = ExecutarUmaUF(d, saida);
  saida << "\n== Panorama das 27 UFs ==\n" << std::flush;
  d.TodasUFs = true;
  // TodasUFs is set only after the one-UF run, so that run covers d.UF alone.
  const int panorama = ExecutarPanorama(d, saida);
  // Stopped before the history, which only reads the local SQLite file.
  sim.Parar();
  if (!d.SemHistorico) {
    saida << "\n== Histórico destas verificações (quorel-status historico) ==\n" << std::flush;
    TOpcoesRelatorio h;
    h.ArquivoHistorico = d.ArquivoHistorico;
    // A one-day window over the demo's own file covers every run just made, filtered to the same
    // UF, families and environment.
    h.Desde = "1d";
    h.UFs = {d.UF};
    h.Familias = d.Familias;
    h.Ambiente = d.Ambiente;
    h.Json = d.Json;
    ExecutarHistorico(h, saida);
  }
  saida << "\nSimulador parado. Requisições e respostas gravadas em " << d.PastaLogs
        << (o.PastaLogs.empty() ? " (apagada ao fim da demonstração)" : "") << ".\n";
  // Exit codes grow with severity (0, 1, 2), so the larger one wins: 0 and 1 give 1. The history's
  // outcome does not count.
  return std::max(umaUF, panorama);
}

int TComandoDemonstracao::Executar(std::ostream& saida) {
  // The demo runs inside ExecutarGravandoLogs, so request and reply files are written while it
  // runs.
  return ExecutarGravandoLogs(saida, [&] { return ExecutarDemonstracao(FPrograma->Opcoes, saida); });
}

}  // namespace quorel::cli
