#include "cli/LinhaDeComando.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <vector>

#include "cli/AjudaPortugues.h"
#include "cli/ComandoCertificados.h"
#include "cli/ComandoServicos.h"
#include "cli/ComandoStatus.h"
#include "cli/Configuracao.h"
#include "cli/Demonstracao.h"
#include "cli/HistoricoDaLinha.h"
#include "verificacao/VersaoQuorel.h"

namespace quorel::cli {

namespace {

// The commands, in the order of the help. The program alone comes first: its options are the first
// listed, and the flags after them.
constexpr TEntradaComando kComandos[] = {
    {"", "", &TComandoStatus::Criar},
    {"--demo", "demonstração local: PKI de teste, simulador da SEFAZ, verificação e panorama",
     &TComandoDemonstracao::Criar},
    {"certificados",
     "lista os certificados do repositório (série, titular, CNPJ, emissor, validade, A1/A3); não pede senha "
     "nem PIN",
     &TComandoCertificados::Criar},
    {"importar", "guarda um arquivo PFX no repositório de certificados, depois de conferir a senha",
     &TComandoImportar::Criar},
    {"historico", "relatório do histórico por UF e família: disponibilidade, latência p50/p95 e quedas",
     &TComandoHistorico::Criar},
    {"servicos",
     "lista a tabela de endereços do serviço de status (família, UF, ambiente, autorizador, URL, fonte e "
     "data "
     "da última confirmação); com --verificar, confere o WSDL de cada endereço",
     &TComandoServicos::Criar},
};

// A command of the table as declared: where its options are and the command bound to them.
struct TDeclarado {
  CLI::App* Palavra = nullptr;  // its command word's part of the line
  CLI::Option* Flag = nullptr;  // its flag
  std::unique_ptr<TComando> Comando;
};

// Options given before the word count for the command when it has one of the same name it was not
// given after the word, as if typed there.
void Herdar(CLI::App& programa, CLI::App& comando) {
  for (CLI::Option* de : programa.get_options()) {
    if (de->count() == 0 || de->get_lnames().empty()) continue;
    CLI::Option* para = comando.get_option_no_throw("--" + de->get_lnames().front());
    if (para == nullptr || para->count() > 0) continue;
    try {
      para->add_result(de->results());
      para->run_callback();
    } catch (const CLI::Error& e) {
      throw EArgumento("Argumento inválido: " + MensagemEmPortugues(e, comando));
    }
  }
}

}  // namespace

std::unique_ptr<TComando> LerComando(int argc, const char* const* argv) {
  CLI::App app{
      "Verifica se é possível emitir documentos fiscais eletrônicos agora: internet, certificado e "
      "status dos serviços da SEFAZ (" +
          NomesDasFamilias(false, ", ", ", ", true) + ").",
      "quorel-status"};
  AjudaEmPortugues(app);
  // A later occurrence of an option wins, so scripts can append to a base command line.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_version_flag("--version", TextoVersao("quorel-status"),
                       "mostra a versão e as das bibliotecas OpenSSL, libcurl e libxml2");
  const auto programa = std::make_shared<TOpcoesPrograma>();
  std::string configuracao;
  const auto declararConfiguracao = [&configuracao](CLI::App& a) {
    a.add_option("--config", configuracao,
                 "arquivo INI com as opções: cada opção longa é uma chave (uf = SP); a linha de comando "
                 "prevalece")
        ->type_name("ARQUIVO");
  };
  declararConfiguracao(app);
  std::vector<TDeclarado> comandos;
  for (const TEntradaComando& e : kComandos) {
    TDeclarado d;
    CLI::App* onde = &app;
    if (e.Nome.starts_with("--")) {
      const std::string descricao(e.Descricao);
      d.Flag = app.add_flag(std::string(e.Nome), descricao);
    } else if (!e.Nome.empty()) {
      onde = d.Palavra = ComandoEmPortugues(app, std::string(e.Nome), std::string(e.Descricao));
      declararConfiguracao(*d.Palavra);
    }
    d.Comando = e.Criar(*onde, programa);
    comandos.push_back(std::move(d));
  }
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return nullptr;
  } catch (const CLI::CallForVersion& v) {
    std::cout << v.what();
    return nullptr;
  } catch (const CLI::ParseError& e) {
    throw EArgumento("Argumento inválido: " + MensagemEmPortugues(e, app));
  }

  // A command word first, then a flag of the program, else the program alone.
  TDeclarado* escolhido = &comandos.front();
  const auto palavra =
      std::ranges::find_if(comandos, [](const TDeclarado& d) { return d.Palavra && d.Palavra->parsed(); });
  const std::optional<TConfiguracao> arquivo =
      configuracao.empty() ? std::nullopt : std::optional(LerConfiguracao(configuracao));
  if (arquivo) ConferirConfiguracao(*arquivo, app);
  if (palavra != comandos.end()) {
    escolhido = &*palavra;
    // What was typed before the word, then the file's section of the command, then its top.
    CLI::App& comando = *escolhido->Palavra;
    Herdar(app, comando);
    if (arquivo) {
      AplicarConfiguracao(*arquivo, comando.get_name(), comando);
      AplicarConfiguracao(*arquivo, "", app);
      Herdar(app, comando);
    }
  } else {
    if (arquivo) AplicarConfiguracao(*arquivo, "", app);
    // A flag of the program, typed or from the file.
    const auto flag =
        std::ranges::find_if(comandos, [](const TDeclarado& d) { return d.Flag && d.Flag->count() > 0; });
    if (flag != comandos.end()) escolhido = &*flag;
  }
  escolhido->Comando->Concluir();
  return std::move(escolhido->Comando);
}

}  // namespace quorel::cli
