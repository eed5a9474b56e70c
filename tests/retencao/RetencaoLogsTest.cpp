// Retention of the Logs folder over a real folder tree: what is packed, what is kept loose, what is
// deleted and what is never touched (other names, links, a folder reached through a link), the
// archives read back by Python's zipfile (an independent reader, as a desktop would open them), and a
// first pass spread over several calls by the bound.
#include "retencao/RetencaoLogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/Arquivos.h"
#include "tests/support/PastaTemporaria.h"
#include "xml/Processo.h"

namespace quorel::retencao {
namespace {

namespace fs = std::filesystem;
using teste::GravarArquivo;
using teste::LerArquivo;

const TDataHora kAgora = TDataHora::De(2026, 12, 13, 10, 0);

// Each entry of a zip as "name=bytes", one per line, read by Python's zipfile after its own check.
std::string ConteudoDoZip(const fs::path& zip) {
  TProcesso p({.Argv = {"/usr/bin/python3", "-c",
                        "import sys, zipfile\n"
                        "z = zipfile.ZipFile(sys.argv[1])\n"
                        "assert z.testzip() is None\n"
                        "for i in sorted(z.namelist()): print(i + '=' + z.read(i).decode())\n",
                        zip.string()},
               .Saida = TDestinoSaida::dsCapturada,
               .Erros = TDestinoSaida::dsNaSaida});
  EXPECT_EQ(p.EsperarOuParar(std::chrono::minutes(1)), 0) << p.Saida();
  return p.Saida();
}

TEST(RetencaoLogs, PacksOldDaysDeletesOldArchivesAndTouchesNothingElse) {
  teste::TPastaTemporaria t;
  const fs::path logs = t.Caminho() / "Logs";
  const fs::path nfe = logs / "NFe", cte = logs / "CTe", fora = t.Caminho() / "fora";
  for (const fs::path& p : {nfe / "SP", cte, fora}) fs::create_directories(p);
  GravarArquivo(fora / "20260101000000-sta.xml", "alheio");
  fs::create_directory_symlink(fora, logs / "Ligada");

  enum class TDestino { dtSolto, dtEmpacotado, dtApagado };
  using enum TDestino;
  struct Caso {
    const char* arquivo;
    TDestino destino;
  };
  const Caso casos[] = {
      {"NFe/20261213090000-ped-sta.xml", dtSolto},  // today
      {"NFe/20261212235959-sta.xml", dtSolto},      // yesterday: not yet a whole day old
      {"NFe/20261211080000-ped-sta.xml", dtEmpacotado},
      {"NFe/20261211080000-sta.xml", dtEmpacotado},
      {"NFe/20261211080000_2-sta-soap.txt", dtEmpacotado},
      {"NFe/20260101120000-127.0.0.1-wsdl.xml", dtEmpacotado},
      {"NFe/notas.txt", dtSolto},  // not a name of ours
      {"NFe/20261211-sta.xml", dtSolto},
      {"NFe/20261311000000-sta.xml", dtSolto},  // no such month
      {"NFe/20260901.zip", dtApagado},          // 103 days old
      {"NFe/20260915.zip", dtSolto},            // 89 days old
      {"NFe/20260901-relatorio.zip", dtSolto},
      {"CTe/20261201000000-sta.xml", dtSolto},          // its day's archive path is a folder
      {"NFe/SP/20261210101010-sta.xml", dtEmpacotado},  // the panorama's UF folder
      {"NFe/SP/20261213101010-sta.xml", dtSolto},
  };
  for (const Caso& c : casos) GravarArquivo(logs / c.arquivo, c.arquivo);
  fs::create_directory(cte / "20261201.zip");
  fs::create_symlink(fora / "20260101000000-sta.xml", cte / "20261101000000-sta.xml");

  const TResultadoRetencaoLogs r = AplicarRetencaoLogs(logs, kAgora);

  for (const Caso& c : casos) EXPECT_EQ(fs::exists(logs / c.arquivo), c.destino == dtSolto) << c.arquivo;
  EXPECT_EQ(r.Empacotados, 5u);
  EXPECT_EQ(r.Apagados, 1u);
  EXPECT_FALSE(r.Pendente);
  ASSERT_EQ(r.Avisos.size(), 1u);
  EXPECT_NE(r.Avisos[0].find("20261201.zip"), std::string::npos) << r.Avisos[0];
  EXPECT_EQ(ConteudoDoZip(nfe / "20261211.zip"),
            "20261211080000-ped-sta.xml=NFe/20261211080000-ped-sta.xml\n"
            "20261211080000-sta.xml=NFe/20261211080000-sta.xml\n"
            "20261211080000_2-sta-soap.txt=NFe/20261211080000_2-sta-soap.txt\n");
  EXPECT_EQ(ConteudoDoZip(nfe / "SP" / "20261210.zip"),
            "20261210101010-sta.xml=NFe/SP/20261210101010-sta.xml\n");
  EXPECT_EQ(ConteudoDoZip(nfe / "20260101.zip"),
            "20260101120000-127.0.0.1-wsdl.xml=NFe/20260101120000-127.0.0.1-wsdl.xml\n");
  struct stat st {};
  ASSERT_EQ(::stat((nfe / "20261211.zip").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the requests hold the company's certificate facts";
  // Links are neither followed nor removed.
  EXPECT_TRUE(fs::is_symlink(cte / "20261101000000-sta.xml"));
  EXPECT_EQ(LerArquivo(fora / "20260101000000-sta.xml"), "alheio");
  EXPECT_FALSE(fs::exists(fora / "20260101.zip"));

  // Zero days keeps every archive.
  EXPECT_EQ(AplicarRetencaoLogs(logs, kAgora + std::chrono::days{3650}, {.ManterDias = 0}).Apagados, 0u);
  EXPECT_TRUE(fs::exists(nfe / "20260915.zip"));
}

TEST(RetencaoLogs, AFirstPassIsSpreadOverCallsAndAStoppedPassIsResumedWithoutDuplicates) {
  teste::TPastaTemporaria t;
  const fs::path mdfe = t.Caminho() / "Logs" / "MDFe";
  fs::create_directories(mdfe);
  std::map<std::string, std::string> esperado;
  for (int i = 0; i < 5; ++i) {
    const std::string n = "2026120108000" + std::to_string(i) + "-sta.xml";
    GravarArquivo(mdfe / n, "resposta " + std::to_string(i));
    esperado[n] = "resposta " + std::to_string(i);
  }
  const TOpcoesRetencaoLogs limite{.MaxArquivos = 2};
  const TResultadoRetencaoLogs a = AplicarRetencaoLogs(t.Caminho() / "Logs", kAgora, limite);
  EXPECT_EQ(a.Empacotados, 2u);
  EXPECT_TRUE(a.Pendente);

  // A pass killed after writing the archive and before removing a file: the file is still loose.
  GravarArquivo(mdfe / "20261201080000-sta.xml", "resposta 0");
  const TResultadoRetencaoLogs b = AplicarRetencaoLogs(t.Caminho() / "Logs", kAgora, limite);
  EXPECT_EQ(b.Empacotados, 2u);
  const TResultadoRetencaoLogs c = AplicarRetencaoLogs(t.Caminho() / "Logs", kAgora, limite);
  EXPECT_EQ(c.Empacotados, 2u);
  EXPECT_FALSE(c.Pendente);
  EXPECT_TRUE(c.Avisos.empty()) << c.Avisos.front();

  std::string todos;
  for (const auto& [n, bytes] : esperado) todos += n + "=" + bytes + "\n";
  EXPECT_EQ(ConteudoDoZip(mdfe / "20261201.zip"), todos) << "every file once";
  EXPECT_EQ(std::distance(fs::directory_iterator(mdfe), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace quorel::retencao
