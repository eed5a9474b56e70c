/*
 * Runs the `historico` report and builds the recorder each run writes its checks to.
 * TComandoHistorico::Criar binds the options, and Concluir turns the typed UF, family and
 * environment texts into checked values and rejects forms that cannot be combined.
 * ExecutarHistorico then builds one TFiltroHistorico window from the texts and opens the history
 * file. It writes exactly one output: the picture file, the raw rows as CSV streamed through
 * THistorico::Percorrer, or the ResumirHistorico summary as JSON or as a table. GravadorDaLinha
 * turns a history that cannot be opened into one warning and a recorder built with an empty path.
 */
#include "cli/HistoricoDaLinha.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <sstream>

#include "cli/ComandoStatus.h"
#include "cli/GraficoArquivo.h"
#include "cli/SaidaVerificacao.h"
#include "historico/Momento.h"
#include "historico/RegistrosDeVerificacao.h"
#include "historico/ResumoHistorico.h"
#include "historico/SeriesHistorico.h"
#include "xml/Texto.h"
#include "xml/TextoVisivel.h"

namespace quorel::cli {

namespace fs = std::filesystem;
using namespace historico;

namespace {

// Formats a fraction as a percentage with one decimal and a decimal comma: 0.9876 becomes "98.8 %"
// from snprintf, then "98,8 %".
std::string Porcento(double v) {
  char b[16];
  std::snprintf(b, sizeof b, "%.1f %%", v * 100);
  std::string s = b;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

// Pads with spaces to `largura`, at the left when `direita`, so numbers line up on the right.
// Width is counted in bytes. A longer text is kept whole, which shifts the rest of that row.
std::string Coluna(std::string s, std::size_t largura, bool direita = false) {
  if (s.size() < largura) s.insert(direita ? s.begin() : s.end(), largura - s.size(), ' ');
  return s;
}

// Dereferences DesdeMs, AteMs and Ambiente without checking them, so every caller must fill all
// three, as ExecutarHistorico does. The table has three parts: a header with the window, one row
// per service, then a list of outages. An empty summary gives only the header and one line.
std::string Tabela(const std::vector<TResumoServico>& v, const TFiltroHistorico& f, const fs::path& arquivo) {
  std::ostringstream s;
  s << "Histórico de " << MomentoBR(*f.DesdeMs) << " a " << MomentoBR(*f.AteMs) << " ("
    << NomeAmbiente(*f.Ambiente) << ") — " << arquivo.string() << "\n";
  if (v.empty()) {
    s << "Nenhuma verificação no período.\n";
    return s.str();
  }
  s << "\nUF  Família  Checagens  Disponível  p50 ms  p95 ms  Quedas\n";
  for (const TResumoServico& r : v) {
    s << Coluna(r.UF, 4) << Coluna(std::string(NomeFamilia(r.Familia)), 7)
      << Coluna(std::to_string(r.Checagens), 11, true) << Coluna(Porcento(r.Disponibilidade), 12, true)
      << Coluna(std::to_string(r.P50Ms), 8, true) << Coluna(std::to_string(r.P95Ms), 8, true)
      << Coluna(std::to_string(r.Quedas.size()), 8, true) << "\n";
  }
  // Prints the "Quedas:" heading once, just before the first outage found, so a period with no
  // outages gets no empty section.
  bool titulo = false;
  for (const TResumoServico& r : v) {
    for (const TQueda& q : r.Quedas) {
      if (!titulo) s << "\nQuedas:\n", titulo = true;
      s << "  " << r.UF << " " << NomeFamilia(r.Familia) << ": de " << MomentoBR(q.InicioMs) << " a "
        << MomentoBR(q.FimMs) << " (" << q.Checagens << (q.Checagens == 1 ? " checagem" : " checagens")
        << (q.EmAndamento ? ", em andamento" : "") << ")";
      // Joins the reasons after the outage: the first follows ": " and the rest follow "; ", so
      // two reasons give ": A; B".
      for (std::size_t i = 0; i < q.Motivos.size(); ++i) s << (i ? "; " : ": ") << TextoVisivel(q.Motivos[i]);
      s << "\n";
    }
  }
  return s.str();
}

// Holds the same summary as the table, plus EmOperacao and Chamadas. Times are ISO, and reasons
// are kept as recorded rather than passed through TextoVisivel.
nlohmann::json Json(const std::vector<TResumoServico>& v, const TFiltroHistorico& f,
                    const fs::path& arquivo) {
  nlohmann::json servicos = nlohmann::json::array();
  for (const TResumoServico& r : v) {
    nlohmann::json quedas = nlohmann::json::array();
    for (const TQueda& q : r.Quedas) {
      quedas.push_back({{"inicio", MomentoISO(q.InicioMs)},
                        {"fim", MomentoISO(q.FimMs)},
                        {"checagens", q.Checagens},
                        {"emAndamento", q.EmAndamento},
                        {"motivos", q.Motivos}});
    }
    servicos.push_back({{"uf", r.UF},
                        {"familia", NomeFamilia(r.Familia)},
                        {"checagens", r.Checagens},
                        {"emOperacao", r.EmOperacao},
                        {"chamadas", r.Chamadas},
                        {"disponibilidade", r.Disponibilidade},
                        {"latenciaP50Ms", r.P50Ms},
                        {"latenciaP95Ms", r.P95Ms},
                        {"quedas", quedas}});
  }
  // The window is written as the resolved instants, not as the typed "7d"-style texts.
  return {{"formato", kFormatoJson},
          {"arquivo", arquivo.string()},
          {"desde", MomentoISO(*f.DesdeMs)},
          {"ate", MomentoISO(*f.AteMs)},
          {"ambiente", NomeAmbiente(*f.Ambiente)},
          {"servicos", servicos}};
}

// How the raw rows are written: RFC 4180 for programs, or for a Brazilian spreadsheet (a UTF-8
// byte-order mark so it reads the accents, ';' between fields, decimal comma, local date and time).
struct TFormatoCsv {
  // False gives the RFC 4180 form: ',' between fields, ISO times and milliseconds.
  bool Planilha = false;
  char Separador() const { return Planilha ? ';' : ','; }
};

// One CSV field. A server's text is shown visibly and a leading =, +, -, @ is quoted away, so a
// spreadsheet never runs a formula from a reply.
std::string CampoCsv(std::string_view v, bool texto, TFormatoCsv formato) {
  // Only server text (texto) is made visible and guarded against formulas; the program's own
  // values pass unchanged.
  std::string s = texto ? TextoVisivel(v) : std::string(v);
  if (texto && !s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@')) s.insert(0, "'");
  // Quotes a field only when it holds the separator, a quote, CR or LF. Inner quotes are doubled,
  // so a"b becomes "a""b".
  if (s.find_first_of(std::string(1, formato.Separador()) + "\"\n\r") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Milliseconds as seconds with a decimal comma: "1,250".
std::string SegundosDecimais(std::int64_t ms) {
  // The remainder is padded to three digits, so 1005 ms gives "1,005" and 1250 ms gives "1,250".
  return std::to_string(ms / 1000) + "," + NumeroComZeros(ms % 1000, 3);
}

// Streams each matching row straight to `saida` through Percorrer, without building the summary.
// Every line, the header included, ends in CRLF.
void Csv(THistorico& h, const TFiltroHistorico& f, TFormatoCsv formato, std::ostream& saida) {
  const char sep = formato.Separador();
  // The byte-order mark goes first, before the header, and only in the spreadsheet form.
  if (formato.Planilha) saida << "\xEF\xBB\xBF";
  const std::vector<const char*> colunas = {"momento",  "uf",
                                            "familia",  "ambiente",
                                            "endpoint", "desfecho",
                                            "cstat",    "xmotivo",
                                            "tmed",     formato.Planilha ? "duracao_s" : "duracao_ms",
                                            "camada",   "serie_certificado",
                                            "origem",   "servidor_verificado"};
  // No separator before the first name.
  for (std::size_t i = 0; i < colunas.size(); ++i) saida << (i ? std::string(1, sep) : "") << colunas[i];
  saida << "\r\n";
  h.Percorrer(f, [&](const TRegistroHistorico& r) {
    // An absent cStat or tMed becomes an empty field, not 0.
    const auto opcional = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : ""; };
    // ServidorVerificado has three states: empty when not recorded, "1" when true, "0" when false.
    saida << (formato.Planilha ? MomentoBR(r.MomentoMs) : MomentoISO(r.MomentoMs)) << sep << r.UF << sep
          << NomeFamilia(r.Familia) << sep << NomeAmbiente(r.Ambiente) << sep
          << CampoCsv(r.Endpoint, true, formato) << sep << NomeDesfecho(r.Desfecho) << sep
          << opcional(r.cStat) << sep << CampoCsv(r.xMotivo, true, formato) << sep << opcional(r.tMed) << sep
          << (formato.Planilha ? SegundosDecimais(r.DuracaoMs) : std::to_string(r.DuracaoMs)) << sep
          << NomeCamada(r.Camada) << sep << CampoCsv(r.SerieCertificado, true, formato) << sep
          << NomeOrigem(r.Origem) << sep << (r.ServidorVerificado ? (*r.ServidorVerificado ? "1" : "0") : "")
          << "\r\n";
  });
}

}  // namespace

// An empty text means no --historico was given.
fs::path ArquivoHistorico(const std::string& dado) {
  return dado.empty() ? ArquivoHistoricoPadrao() : fs::path(dado);
}

TGravadorHistorico GravadorDaLinha(const TOpcoesRegistro& o, std::ostream& avisos) {
  const auto avisar = [&avisos](const std::string& m) {
    avisos << "quorel-status: aviso: " << TextoVisivel(m) << "\n" << std::flush;
  };
  // With --sem-historico the recorder gets an empty path and the same warning sink.
  if (o.SemHistorico) return TGravadorHistorico({}, avisar);
  // Finding or opening the file can throw. The check must still run, so the error becomes one
  // warning and the recorder gets an empty path.
  try {
    return TGravadorHistorico(ArquivoHistorico(o.ArquivoHistorico), avisar);
  } catch (const std::exception& e) {
    avisar(std::string("Histórico: ") + e.what() + " (a verificação continua sem histórico)");
    return TGravadorHistorico({}, avisar);
  }
}

// UFs, families and environment are bound to the raw texts FUFs, FFamilias and FAmbiente. They are
// read only in Concluir, after parsing and after the configuration file has been applied.
std::unique_ptr<TComando> TComandoHistorico::Criar(CLI::App& app, const std::shared_ptr<TOpcoesPrograma>&) {
  auto c = std::make_unique<TComandoHistorico>();
  TOpcoesRelatorio& o = c->FOpcoes;
  app.add_option("--desde", o.Desde, "início: 7d, 24h, 30m, AAAA-MM-DD ou AAAA-MM-DDThh:mm (padrão 7d)")
      ->type_name("QUANDO");
  app.add_option("--ate", o.Ate, "fim, nas mesmas formas (padrão agora)")->type_name("QUANDO");
  app.add_option("--uf,-u", c->FUFs, "UFs, separadas por vírgula (padrão todas)")->type_name("LISTA");
  app.add_option("--familias,-f", c->FFamilias, AjudaFamilias("todas"))->type_name("LISTA");
  app.add_option("--ambiente,-a", c->FAmbiente, "producao ou homologacao (padrão producao)")
      ->type_name("AMBIENTE");
  DeclararJson(app, o.Json);
  app.add_flag("--csv", o.Csv, "exporta as linhas do período em CSV");
  app.add_flag(
      "--planilha", o.Planilha,
      "com --csv: para planilha brasileira (BOM UTF-8, ponto e vírgula, vírgula decimal, data e hora "
      "locais)");
  app.add_option("--grafico", o.Grafico,
                 "grava o gráfico de latência e falhas de uma UF (--uf) em arquivo .svg ou .png")
      ->type_name("ARQUIVO");
  DeclararArquivoHistorico(app, o.ArquivoHistorico);
  return c;
}

// Runs before Executar. ExecutarHistorico relies on the UF list, environment and families set
// here.
void TComandoHistorico::Concluir() {
  FOpcoes.UFs = LerUFs(FUFs);
  if (FOpcoes.Json && FOpcoes.Csv) throw EArgumento("Use --json ou --csv, não os dois");
  if (FOpcoes.Planilha && !FOpcoes.Csv) throw EArgumento("--planilha exige --csv");
  // The picture covers one UF, and its title uses f.UFs.front().
  if (!FOpcoes.Grafico.empty() && FOpcoes.UFs.size() != 1) throw EArgumento("--grafico exige uma UF (--uf)");
  FOpcoes.Ambiente = LerAmbiente(FAmbiente);
  // The history reports on every family it holds unless told which.
  FOpcoes.Familias = LerFamilias(FFamilias, FFamilias.empty());
}

int ExecutarHistorico(const TOpcoesRelatorio& o, std::ostream& saida) {
  // One `agora` anchors both ends, so "7d" and the default end are measured from the same instant.
  const std::int64_t agora = AgoraUtcMs();
  TFiltroHistorico f;
  f.DesdeMs = LerMomento(o.Desde, agora);
  if (!f.DesdeMs)
    throw EArgumento("Valor inválido para --desde: " + o.Desde + " (use 7d, 24h, 30m ou AAAA-MM-DD)");
  // An empty --ate means now. Any other text is read like --desde.
  f.AteMs = o.Ate.empty() ? std::optional<std::int64_t>(agora) : LerMomento(o.Ate, agora);
  if (!f.AteMs) throw EArgumento("Valor inválido para --ate: " + o.Ate + " (use 7d, 24h, 30m ou AAAA-MM-DD)");
  // An equal start and end is accepted.
  if (*f.AteMs < *f.DesdeMs) throw EArgumento("--ate é anterior a --desde");
  f.UFs = o.UFs;
  // Families are copied in kFamiliasEmOrdem order, whatever order they were typed in.
  for (TFamiliaStatus fam : kFamiliasEmOrdem)
    if (o.Familias.Contem(fam)) f.Familias.push_back(fam);
  f.Ambiente = o.Ambiente;

  const fs::path arquivo = ArquivoHistorico(o.ArquivoHistorico);
  try {
    THistorico h(arquivo, true);
    // The picture takes precedence. Concluir forbids --json with --csv but not --grafico with
    // either, so --grafico --csv writes only the picture.
    if (!o.Grafico.empty()) {
      const std::string titulo = "Histórico " + f.UFs.front() + " — latência e falhas, " +
                                 MomentoBR(*f.DesdeMs) + " a " + MomentoBR(*f.AteMs);
      GravarGrafico(o.Grafico, GraficoSvg(SeriesHistorico(h, f), titulo, *f.DesdeMs, *f.AteMs));
      saida << "Gráfico gravado em " << o.Grafico << "\n";
      return kSaidaOk;
    }
    if (o.Csv) {
      Csv(h, f, TFormatoCsv{o.Planilha}, saida);
      return kSaidaOk;
    }
    const std::vector<TResumoServico> v = ResumirHistorico(h, f);
    if (o.Json) {
      saida << TextoJson(Json(v, f, arquivo), 2) << "\n";
    } else {
      saida << Tabela(v, f, arquivo);
    }
  } catch (const EHistorico& e) {
    throw EArgumento(e.what());
  }
  return kSaidaOk;
}

}  // namespace quorel::cli
