#pragma once
// --config ARQUIVO: the options of quorel-status in an INI file, for one-shot runs and watches alike.
// Every long option is a key ("uf = SP", "todas-ufs = sim", "intervalo = 300"): at the top for the
// program alone (and, like options typed before a command word, for the command given), in a section
// named after a command word for that command alone ("[historico]"). The command line wins over the
// file. Two keys are no options, since a password never goes on a command line: `senha` (of the PFX,
// or the token's PIN) and `proxy-senha`; a file any user of the machine can read is refused when it
// holds one of them.

#include <cstddef>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace quorel::cli {

// A configuration file holds a few hundred bytes; nothing beyond this is read.
inline constexpr std::size_t kLimiteConfiguracao = std::size_t{64} << 10;

struct TItemConfiguracao {
  std::string Secao;  // "" at the top
  std::string Chave;  // lower case, as the long option without its dashes
  std::string Valor;  // empty for a secret, kept apart (cli/Senha.h)
  unsigned Linha = 0;
};

struct TConfiguracao {
  std::string Arquivo;
  std::vector<TItemConfiguracao> Itens;
};

// Reads the file: blank lines, comments ("; ..." or "# ..."), sections ("[historico]") and
// "chave = valor" lines (quotes around the value are taken off). The secrets go to
// GuardarSegredoConfigurado. Raises EArgumento, naming the file and the line: a file that cannot be read
// (or is no regular file, or is larger than kLimiteConfiguracao), a line of another shape, a secret in a
// file others can read.
TConfiguracao LerConfiguracao(const std::string& arquivo);

// Checks every section and key against the command line: a section must be a command word, a key one
// of its long options (or a secret). Raises EArgumento naming the file and the line.
void ConferirConfiguracao(const TConfiguracao& c, CLI::App& programa);

// Gives the options of `app` the values of the file's section `secao` ("" the top) that the command
// line left empty. A flag takes sim/nao, true/false, 1/0. Raises EArgumento for a value the option
// refuses, naming the file and the line.
void AplicarConfiguracao(const TConfiguracao& c, const std::string& secao, CLI::App& app);

}  // namespace quorel::cli
