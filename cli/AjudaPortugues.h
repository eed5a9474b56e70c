#pragma once
// CLI11 speaks English: "Usage:", "Options:", "Print this help message and exit" and its parse
// errors. quorel-status is read by Brazilian users, so its help and its complaints about a command
// line are put in Portuguese here, in one place.

#include <string>

namespace CLI {
class App;
class Error;
}  // namespace CLI

namespace quorel::cli {

// Portuguese labels, option group and help flag (-h, --help). Call before adding options and
// subcommands, so they inherit it all. Never raises.
void AjudaEmPortugues(CLI::App& app);

// Adds a command word (subcommand) whose help reads like the program's. Never raises.
CLI::App* ComandoEmPortugues(CLI::App& app, const std::string& nome, const std::string& descricao);

// A parse error of CLI11 while parsing `app` as one Portuguese line ("opção desconhecida: --x",
// "falta o valor de --uf", ...). Never raises.
std::string MensagemEmPortugues(const CLI::Error& e, const CLI::App& app);

}  // namespace quorel::cli
