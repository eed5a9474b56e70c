#pragma once
// `quorel-status certificados` and `quorel-status importar arquivo.pfx`: what a user of the command
// line needs to learn the serial number --serie asks for, and to put a PFX file into the store.

#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/Comando.h"
#include "cli/OpcoesLinha.h"
#include "security/TArmazemCertificados.h"

namespace quorel::cli {

struct TOpcoesCertificados {
  bool Json = false;
};

// The store's certificates (PKCS#12 folder, then tokens) as a table or, with o.Json, a JSON array.
// Needs no password or PIN. Returns 0; raises when the store cannot be read (a chosen PKCS#11
// module that does not load).
int ExecutarCertificados(const TOpcoesCertificados& o, std::ostream& saida);

struct TOpcoesImportar : TOpcoesSenha {
  std::string ArquivoImportar;  // the PFX file
  bool Json = false;
};

// Imports o.ArquivoImportar with the password from --senha-arquivo, --senha-env or the terminal.
// A password that does not open the file is refused before anything is written. Returns 0; raises
// EArgumento for a missing file or password, the store's exception for a wrong one.
int ExecutarImportar(const TOpcoesImportar& o, std::ostream& saida);

class TComandoCertificados : public TComando {
 public:
  static std::unique_ptr<TComando> Criar(CLI::App& app, const std::shared_ptr<TOpcoesPrograma>& programa);
  int Executar(std::ostream& saida) override { return ExecutarCertificados(FOpcoes, saida); }
  const TOpcoesCertificados& Opcoes() const { return FOpcoes; }

 private:
  TOpcoesCertificados FOpcoes;
};

class TComandoImportar : public TComando {
 public:
  static std::unique_ptr<TComando> Criar(CLI::App& app, const std::shared_ptr<TOpcoesPrograma>& programa);
  void Concluir() override { ConferirSenha(FOpcoes); }
  int Executar(std::ostream& saida) override { return ExecutarImportar(FOpcoes, saida); }
  const TOpcoesImportar& Opcoes() const { return FOpcoes; }

 private:
  TOpcoesImportar FOpcoes;
};

// One certificate for --json: serie, titular, cnpj, emissor, validade (ISO), vencido, tipo, origem.
nlohmann::json JsonCertificado(const TItemArmazem& c, TDataHora agora);

// The listing as aligned columns (control characters of the certificates' names shown as '?').
std::string TabelaCertificados(const std::vector<TItemArmazem>& itens, TDataHora agora);

}  // namespace quorel::cli
