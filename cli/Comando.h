#pragma once
// One command of quorel-status: its own options, declared on its own part of the command line with
// their Portuguese help, the checks of what they say together, and the run. The commands are rows of
// one table (cli/LinhaDeComando.cpp); main reads the line once and runs the command it chose.

#include <iosfwd>
#include <memory>
#include <string_view>

namespace CLI {
class App;
}

namespace quorel::cli {

struct TOpcoesPrograma;

class TComando {
 public:
  virtual ~TComando() = default;
  // Once the whole line was read: reads the typed values out of the texts given and checks what the
  // options say together. Raises EArgumento with one Portuguese line.
  virtual void Concluir() {}
  // Runs the command and gives the exit code (0, 1, 2 as each command states). Raises what its run
  // raises; main shows it as one line on stderr, exit code 2.
  virtual int Executar(std::ostream& saida) = 0;
};

// One row of the command table.
struct TEntradaComando {
  // The command word ("historico"); a flag of the program ("--demo"); empty: the program alone.
  std::string_view Nome;
  std::string_view Descricao;  // its help line
  // Declares the command's own options on `app` (the command word's, or the program's for a flag and
  // for the program alone) and gives the command bound to them. `programa` holds the program's own
  // options, which the commands without a word share. Never raises.
  std::unique_ptr<TComando> (*Criar)(CLI::App& app, const std::shared_ptr<TOpcoesPrograma>& programa);
};

}  // namespace quorel::cli
