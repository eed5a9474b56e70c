#pragma once
// `quorel-status servicos`: the status address table the program uses, each row with its family, UF,
// environment, authoriser, URL, where the URL comes from and when it was last confirmed; with
// --verificar, each distinct endpoint asked for its WSDL (one at a time, a second apart) and judged.
// The command declares its own options and help here.

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/OpcoesLinha.h"
#include "dfe/LinhasServicos.h"
#include "verificacao/TVerificacaoEnderecos.h"

namespace CLI {
class App;
}

namespace quorel::cli {

// Adds the command word with its options, bound to o (o.Servicos and the run's certificate, time-out,
// proxy and services file). Never raises.
CLI::App* DeclararComandoServicos(CLI::App& app, TOpcoesLinha& o);
// After parsing, when the command was given: sets o.Comando and reads the typed filters. Raises
// EArgumento.
void ConcluirOpcoesServicos(TOpcoesLinha& o);

// Lists the table, or with o.Servicos.Verificar checks its endpoints (the certificate is loaded first:
// an unreadable one or a wrong password raises EArgumento before any request). 0 when listed or when
// every endpoint is ok, 1 when one is not. Raises EArgumento for a services file that cannot be read.
int ExecutarServicos(const TOpcoesLinha& o, std::ostream& saida);

// The outputs, apart for tests. Server texts are shown through TextoVisivel.
std::string TabelaDeServicos(const std::vector<TLinhaServico>& linhas);
nlohmann::json JsonDeServicos(const std::vector<TLinhaServico>& linhas);
std::string TabelaDaVerificacao(const std::vector<TEnderecoVerificado>& enderecos);
nlohmann::json JsonDaVerificacao(const std::vector<TEnderecoVerificado>& enderecos);

}  // namespace quorel::cli
