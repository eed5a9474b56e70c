#include "cli/AjudaPortugues.h"
#include "xml/Texto.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace quorel::cli {

namespace {

constexpr const char* kGrupoOpcoes = "Opções";
constexpr const char* kAjuda = "mostra esta ajuda e sai";

// CLI11 pads the option column by bytes, so every accented letter of a name ("SÉRIE") would push its
// description one column to the left; this one pads by characters.
class TFormatoUtf8 : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* opt, bool posicional) const override {
    const std::string nome = "  " + make_option_name(opt, posicional) + make_option_opts(opt);
    const std::size_t largura = Caracteres(nome);
    const std::size_t coluna = get_column_width();
    std::string s = nome;
    s += largura >= coluna ? "\n" + std::string(coluna, ' ') : std::string(coluna - largura, ' ');
    for (const char c : make_option_desc(opt)) {
      s += c;
      if (c == '\n') s += std::string(coluna, ' ');
    }
    return s + "\n";
  }

 private:
  static std::size_t Caracteres(const std::string& s) { return ContarCaracteres(s); }
};

// The part of `texto` after `prefixo` when it starts with it.
bool Resto(const std::string& texto, std::string_view prefixo, std::string& resto) {
  if (texto.compare(0, prefixo.size(), prefixo) != 0) return false;
  resto = texto.substr(prefixo.size());
  return true;
}

// Splits "a<sep>b" at the first separator.
bool Partes(const std::string& texto, std::string_view sep, std::string& a, std::string& b) {
  const auto p = texto.find(sep);
  if (p == std::string::npos) return false;
  a = texto.substr(0, p);
  b = texto.substr(p + sep.size());
  return true;
}

// CLI11 lists the leftovers last first, separated by blanks.
std::string Extras(const std::string& m, const std::string& comando) {
  std::string lista;
  if (!Partes(m, "not expected: ", lista, lista)) return "argumento não esperado";
  std::vector<std::string> args;
  for (std::size_t i = 0; i <= lista.size();) {
    const std::size_t fim = std::min(lista.find(' ', i), lista.size());
    if (fim > i) args.insert(args.begin(), lista.substr(i, fim - i));
    i = fim + 1;
  }
  if (args.empty()) return "argumento não esperado";
  const std::string onde = comando.empty() ? "" : " em " + comando;
  if (args.front().size() > 1 && args.front().front() == '-')
    return "opção desconhecida" + onde + ": " + args.front();
  return "argumento não esperado" + onde + ": " + args.front();
}

std::string FaltaValor(const std::string& m) {
  std::string nome, resto;
  // "NAME: 1 required TEXT missing", "NAME: At least N required but received M"
  if (Partes(m, ": ", nome, resto) && nome.find(' ') == std::string::npos) return "falta o valor de " + nome;
  // "Expected exactly N arguments to NAME, got M"
  if (Partes(m, " arguments to ", resto, nome) && Partes(nome, ", got", nome, resto))
    return "número errado de valores para " + nome;
  // "NAME was given a disallowed flag override"
  if (Partes(m, " was given", nome, resto)) return nome + " não aceita valor";
  return "número errado de valores";
}

std::string Conversao(const std::string& m) {
  std::string nome, valor;
  if (Resto(m, "Could not convert: ", valor) && Partes(valor, " = ", nome, valor))
    return "valor inválido para " + nome + ": " + valor;
  if (Resto(m, "The value ", valor) && Partes(valor, " is not an allowed value for ", valor, nome))
    return "valor inválido para " + nome + ": " + valor;
  if (Partes(m, ": too many inputs", nome, valor)) return nome + " não aceita valor";
  if (Partes(m, ": Should be true/false", nome, valor)) return nome + " aceita só true, false ou um número";
  return "valor inválido";
}

std::string Obrigatorio(const std::string& m) {
  std::string nome, resto;
  if (m == "A subcommand") return "falta o comando";
  if (Partes(m, " is required", nome, resto)) return "falta " + nome;
  return "falta um argumento obrigatório";
}

}  // namespace

void AjudaEmPortugues(CLI::App& app) {
  auto f = std::make_shared<TFormatoUtf8>();
  app.formatter(f);
  f->label("Usage", "Uso");
  f->label("OPTIONS", "OPÇÕES");
  f->label("Positionals", "Argumentos");
  f->label("SUBCOMMAND", "COMANDO");
  f->label("SUBCOMMANDS", "COMANDOS");
  f->label("REQUIRED", "(obrigatório)");
  f->label("Env", "Variável");
  f->label("Needs", "Exige");
  f->label("Excludes", "Exclui");
  // Type names of options left without one of their own.
  f->label("TEXT", "TEXTO");
  f->label("INT", "INTEIRO");
  f->label("UINT", "NÚMERO");
  f->label("FLOAT", "NÚMERO");
  f->column_width(34);
  app.option_defaults()->group(kGrupoOpcoes);
  app.group("Comandos");  // subcommands inherit the group they are listed under
  app.set_help_flag("-h,--help", kAjuda);
}

CLI::App* ComandoEmPortugues(CLI::App& app, const std::string& nome, const std::string& descricao) {
  CLI::App* c = app.add_subcommand(nome, descricao);
  c->set_help_flag("-h,--help", kAjuda);  // made before the group was inherited: made again
  return c;
}

std::string MensagemEmPortugues(const CLI::Error& e, const CLI::App& app) {
  using CLI::ExitCodes;
  const auto codigo = static_cast<ExitCodes>(e.get_exit_code());
  const std::string m = e.what();
  std::string a, b;
  switch (codigo) {
    case ExitCodes::ExtrasError:
      // Raised by a command word, it carries the command's name.
      return Extras(
          m, e.get_name() == "ExtrasError" || e.get_name() == app.get_name() ? std::string() : e.get_name());
    case ExitCodes::ArgumentMismatch:
      return FaltaValor(m);
    case ExitCodes::ConversionError:
      return Conversao(m);
    case ExitCodes::RequiredError:
      return Obrigatorio(m);
    case ExitCodes::ExcludesError:
      if (Partes(m, " excludes ", a, b)) return "use " + a + " ou " + b + ", não os dois";
      break;
    case ExitCodes::RequiresError:
      if (Partes(m, " requires ", a, b)) return a + " exige " + b;
      break;
    case ExitCodes::ValidationError:
      if (Partes(m, ": ", a, b)) return "valor inválido para " + a;
      break;
    case ExitCodes::FileError:
      return "arquivo ilegível";
    default:
      break;
  }
  return "linha de comando inválida";
}

}  // namespace quorel::cli
