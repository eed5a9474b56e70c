#pragma once
// The command line's side of the history: where it is, the one warning on stderr when it cannot be
// kept, and the `historico` report (table, JSON, CSV, picture).

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cli/Comando.h"
#include "cli/OpcoesLinha.h"
#include "historico/TGravadorHistorico.h"

namespace quorel::cli {

// --historico as given, else the user's default file. Raises what finding the home folder raises.
std::filesystem::path ArquivoHistorico(const std::string& dado);

// The recorder of a run: off with --sem-historico; its one warning goes to `avisos` (stderr), so the
// output on stdout and the exit code stay as they are.
historico::TGravadorHistorico GravadorDaLinha(const TOpcoesRegistro& o, std::ostream& avisos);

// What `historico` reports: the window (texts as given: "7d", "24h", "2026-12-01",
// "2026-12-01T08:00"), the services, and the form (table, JSON, the raw rows as CSV, a picture file).
struct TOpcoesRelatorio {
  std::string ArquivoHistorico;  // empty: the user's default file
  std::string Desde = "7d";
  std::string Ate;
  std::vector<std::string> UFs;  // empty: all
  TConjuntoFamilias Familias{};
  TdoxTipoAmbiente Ambiente = TdoxTipoAmbiente::taProducao;
  bool Json = false;
  bool Csv = false;
  bool Planilha = false;  // the CSV for a Brazilian spreadsheet
  std::string Grafico;    // .svg or .png
};

// quorel-status historico. Raises EArgumento for a bad window or a history that cannot be read.
int ExecutarHistorico(const TOpcoesRelatorio& o, std::ostream& saida);

class TComandoHistorico : public TComando {
 public:
  static std::unique_ptr<TComando> Criar(CLI::App& app, const std::shared_ptr<TOpcoesPrograma>& programa);

  void Concluir() override;
  int Executar(std::ostream& saida) override { return ExecutarHistorico(FOpcoes, saida); }
  const TOpcoesRelatorio& Opcoes() const { return FOpcoes; }

 private:
  TOpcoesRelatorio FOpcoes;
  std::vector<std::string> FUFs, FFamilias;  // as typed
  std::string FAmbiente = "producao";
};

}  // namespace quorel::cli
