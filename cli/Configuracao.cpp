/*
 * Turns an INI file into a list of section, key and value items, then hands those values to CLI11
 * options. LerConfiguracao splits one buffer into lines through string_views. It sends the two
 * secret keys to GuardarSegredoConfigurado instead of storing them in an item, and it wipes the
 * buffer on every exit. ConferirConfiguracao rejects any section that is not a subcommand name and
 * any key that names no option. AplicarConfiguracao fills only the options that still have no
 * result, so values already parsed from the command line keep their place.
 */
#include "cli/Configuracao.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <string_view>
#include <system_error>

#include "cli/AjudaPortugues.h"
#include "cli/OpcoesLinha.h"
#include "cli/Senha.h"
#include "security/TextoSecreto.h"
#include "xml/ArquivoLimitado.h"
#include "xml/Texto.h"

namespace quorel::cli {

namespace {

// Only these two keys are secrets; both checks below skip option lookup for them, and their values
// never reach an option.
bool Segredo(std::string_view chave) {
  return chave == "senha" || chave == "proxy-senha";
}

std::string Onde(const std::string& arquivo, unsigned linha) {
  return "Configuração " + arquivo + ", linha " + std::to_string(linha) + ": ";
}

// The option a key names in `app`; null for none, for a positional argument, for --help, --version and
// --config itself.
CLI::Option* OpcaoDaChave(CLI::App& app, const std::string& chave) {
  // The non-throwing lookup gives null for an unknown name, so the caller can report the key with
  // the file's line instead of a CLI11 error.
  CLI::Option* o = app.get_option_no_throw("--" + chave);
  if (o == nullptr || o->get_positional() || o == app.get_help_ptr() || o == app.get_version_ptr() ||
      chave == "config")
    return nullptr;
  return o;
}

// The word is lower-cased first, so "Sim" and "ON" pass; any other word gives empty, which
// AplicarConfiguracao turns into an error.
std::string ValorDaFlag(const std::string& v) {
  const std::string m = Minusculas(v);
  if (m == "sim" || m == "true" || m == "1" || m == "yes" || m == "on") return "true";
  if (m == "nao" || m == "não" || m == "false" || m == "0" || m == "no" || m == "off") return "false";
  return {};
}

// Carriage returns are trimmed too, so CRLF files read like LF ones: "  uf = SP\r" becomes "uf =
// SP".
std::string_view Aparada(std::string_view s) {
  constexpr std::string_view kBrancos = " \t\r\f\v";
  const std::size_t inicio = s.find_first_not_of(kBrancos);
  if (inicio == std::string_view::npos) return {};
  return s.substr(inicio, s.find_last_not_of(kBrancos) - inicio + 1);
}

// Strips one pair of matching quotes only: 'SP' becomes SP, while "SP' and a lone quote stay as
// they are.
std::string_view SemAspas(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

TConfiguracao LerConfiguracao(const std::string& arquivo) {
  TConfiguracao c;
  c.Arquivo = arquivo;
  std::string dados;
  try {
    // A refusal by the limited reader keeps its own message; an OS error gets a generic one naming
    // the file.
    dados = LerArquivoLimitado(arquivo, kLimiteConfiguracao, "Arquivo de configuração");
  } catch (const EArquivoRecusado& e) {
    throw EArgumento(e.what());
  } catch (const std::system_error&) {
    throw EArgumento("Não foi possível ler o arquivo de configuração: " + arquivo);
  }
  struct stat st {};
  // If stat fails, the file counts as not readable by others.
  const bool deTodos = ::stat(arquivo.c_str(), &st) == 0 && (st.st_mode & S_IROTH) != 0;
  // The text is read through views, so a secret's bytes stay only in `dados`, wiped at the end.
  std::string secao;
  // Counts every physical line, blanks and comments included, so messages match the editor's line
  // numbers.
  unsigned numero = 0;
  std::string_view resto(dados);
  // Skips a UTF-8 byte order mark, which would otherwise stick to the first key or section.
  if (resto.starts_with("\xEF\xBB\xBF")) resto.remove_prefix(3);
  try {
    while (!resto.empty()) {
      const std::size_t fim = resto.find('\n');
      const std::string_view linha = Aparada(resto.substr(0, fim));
      // With no newline left, the rest is consumed whole; otherwise fim + 1 also drops the '\n'.
      resto.remove_prefix(fim == std::string_view::npos ? resto.size() : fim + 1);
      ++numero;
      if (linha.empty() || linha.front() == ';' || linha.front() == '#') continue;
      // Both brackets are needed after trimming; "[historico" falls through and fails below as a
      // line without '='. Lower-casing makes [Historico] match.
      if (linha.front() == '[' && linha.back() == ']') {
        secao = Minusculas(Aparada(linha.substr(1, linha.size() - 2)));
        continue;
      }
      const std::size_t igual = linha.find('=');
      // igual == 0 refuses "= SP" with no key; an empty value ("uf =") is accepted.
      if (igual == std::string_view::npos || igual == 0)
        throw EArgumento(Onde(arquivo, numero) + "esperado chave = valor (ou [comando])");
      TItemConfiguracao item{secao, Minusculas(Aparada(linha.substr(0, igual))), {}, numero};
      const std::string_view valor = SemAspas(Aparada(linha.substr(igual + 1)));
      if (!Segredo(item.Chave)) {
        item.Valor = valor;
      } else if (deTodos) {
        throw EArgumento(Onde(arquivo, numero) + item.Chave +
                         " num arquivo que qualquer usuário da máquina pode ler; use senha-arquivo, uma "
                         "credencial do systemd (LoadCredential=) ou chmod o-r " +
                         arquivo);
      } else {
        GuardarSegredoConfigurado(item.Chave, valor);
      }
      c.Itens.push_back(std::move(item));
    }
  } catch (...) {
    // The buffer may hold a secret whatever line failed, so it is wiped before rethrowing as well.
    ApagarSegredo(dados);
    throw;
  }
  ApagarSegredo(dados);
  return c;
}

void ConferirConfiguracao(const TConfiguracao& c, CLI::App& programa) {
  for (const TItemConfiguracao& i : c.Itens) {
    CLI::App* app = &programa;
    if (!i.Secao.empty()) {
      app = nullptr;
      // The predicate accepts every subcommand, and the name must match exactly (sections are
      // already lower case).
      for (CLI::App* sub : programa.get_subcommands([](CLI::App*) { return true; }))
        if (sub->get_name() == i.Secao) app = sub;
      if (app == nullptr)
        throw EArgumento(Onde(c.Arquivo, i.Linha) + "comando desconhecido: [" + i.Secao + "]");
    }
    if (!Segredo(i.Chave) && OpcaoDaChave(*app, i.Chave) == nullptr)
      throw EArgumento(Onde(c.Arquivo, i.Linha) + "chave desconhecida: " + i.Chave +
                       (i.Secao.empty() ? std::string() : " em [" + i.Secao + "]"));
  }
}

void AplicarConfiguracao(const TConfiguracao& c, const std::string& secao, CLI::App& app) {
  for (const TItemConfiguracao& i : c.Itens) {
    // Items of other sections are skipped, so the caller calls this once per section it applies,
    // "" for the top.
    if (i.Secao != secao || Segredo(i.Chave)) continue;
    CLI::Option* o = OpcaoDaChave(app, i.Chave);
    if (o == nullptr || o->count() > 0) continue;  // the command line's
    std::string valor = i.Valor;
    // An option expecting zero arguments is a flag; "todas-ufs = sim" adds the result "true".
    if (o->get_expected_min() == 0) {
      valor = ValorDaFlag(i.Valor);
      if (valor.empty())
        throw EArgumento(Onde(c.Arquivo, i.Linha) + i.Chave + " aceita sim ou nao, não " + i.Valor);
    }
    try {
      o->add_result(valor);
      // add_result only stores the text; run_callback converts and validates it now, so a bad
      // value is reported with this file line.
      o->run_callback();
    } catch (const CLI::Error& e) {
      throw EArgumento(Onde(c.Arquivo, i.Linha) + MensagemEmPortugues(e, app));
    }
  }
}

}  // namespace quorel::cli
