#pragma once
// Runs build/bin/quorel-status as a user would and keeps what it printed, for the command-line tests.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Arquivos.h"
#include "xml/Processo.h"

namespace quorel::teste {

struct TSaida {
  int Codigo = -1;
  std::string Saida, Erros;
};

// The program with these arguments, to its end; stdout and stderr pass through files in `pasta`. One that
// has not ended after `limite` is stopped and reported with exit code -1.
inline TSaida RodarQuorelStatus(const std::vector<std::string>& args, const std::filesystem::path& pasta,
                                std::chrono::milliseconds limite = std::chrono::minutes(5)) {
  std::vector<std::string> argv = {QUOREL_BINARY_DIR "/bin/quorel-status"};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::filesystem::path out = pasta / "out", err = pasta / "err";
  std::filesystem::remove(out), std::filesystem::remove(err);
  TSaida s;
  {
    TProcesso p({.Argv = argv,
                 .Saida = TDestinoSaida::dsArquivo,
                 .Erros = TDestinoSaida::dsArquivo,
                 .ArquivoSaida = out.string(),
                 .ArquivoErros = err.string()});
    const std::optional<int> codigo = p.Esperar(limite);
    s.Codigo = codigo ? *codigo : (p.Parar(), -1);
  }
  s.Saida = LerArquivo(out);
  s.Erros = LerArquivo(err);
  return s;
}

// One row of a table of command lines the program must refuse.
struct TCasoRecusa {
  const char* nome;
  std::vector<std::string> args;
  const char* trecho;  // what the one line on stderr holds
};

// A run the program refused before doing anything: exit code 2, nothing on stdout, one line on stderr
// holding `trecho`.
inline void EsperarRecusa(const TSaida& s, const std::string& trecho) {
  EXPECT_EQ(s.Codigo, 2);
  EXPECT_TRUE(s.Saida.empty()) << s.Saida;
  EXPECT_NE(s.Erros.find(trecho), std::string::npos) << s.Erros;
  EXPECT_EQ(s.Erros.find('\n'), s.Erros.size() - 1) << "one line: " << s.Erros;
}

}  // namespace quorel::teste
