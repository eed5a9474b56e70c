#pragma once
// `quorel-status servicos`: the status address table the program uses, each row with its family, UF,
// environment, authoriser, URL, where the URL comes from and when it was last confirmed; with
// --verificar, each distinct endpoint asked for its WSDL (one at a time, a second apart) and judged.

#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/Comando.h"
#include "cli/OpcoesLinha.h"
#include "cli/OpcoesServicos.h"
#include "dfe/LinhasServicos.h"
#include "verificacao/TVerificacaoEnderecos.h"

namespace quorel::cli {

// The command's options: its filters, and for --verificar the calls' certificate, network, services
// file and logs folder.
struct TOpcoesComandoServicos : TOpcoesConsulta {
  TOpcoesServicos Servicos;
  bool Json = false;
};

// Lists the table, or with o.Servicos.Verificar checks its endpoints (the certificate is loaded first:
// an unreadable one or a wrong password raises EArgumento before any request). 0 when listed or when
// every endpoint is ok, 1 when one is not. Raises EArgumento for a services file that cannot be read.
int ExecutarServicos(const TOpcoesComandoServicos& o, std::ostream& saida);

class TComandoServicos : public TComando {
 public:
  static std::unique_ptr<TComando> Criar(CLI::App& app, const std::shared_ptr<TOpcoesPrograma>& programa);
  // Reads the typed filters.
  void Concluir() override;
  int Executar(std::ostream& saida) override { return ExecutarServicos(FOpcoes, saida); }
  const TOpcoesComandoServicos& Opcoes() const { return FOpcoes; }

 private:
  TOpcoesComandoServicos FOpcoes;
};

// The outputs, apart for tests. Server texts are shown through TextoVisivel.
std::string TabelaDeServicos(const std::vector<TLinhaServico>& linhas);
nlohmann::json JsonDeServicos(const std::vector<TLinhaServico>& linhas);
std::string TabelaDaVerificacao(const std::vector<TEnderecoVerificado>& enderecos);
nlohmann::json JsonDaVerificacao(const std::vector<TEnderecoVerificado>& enderecos);

}  // namespace quorel::cli
