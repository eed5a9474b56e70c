/*
 * Lists the certificate store and imports a PFX file into it. Each Criar declares its command's
 * options on the CLI11 app and gives the command bound to them. ExecutarCertificados and
 * ExecutarImportar read the store through TArmazemCertificados and print either JSON or aligned
 * text. A listing judges every row against one moment read once, so all rows agree on what has
 * expired.
 */
#include "cli/ComandoCertificados.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>

#include "cli/ComandoStatus.h"
#include "cli/Preparacao.h"
#include "cli/SaidaVerificacao.h"
#include "cli/TabelaTexto.h"
#include "verificacao/TValidadeCertificado.h"
#include "xml/Fuso.h"
#include "xml/Texto.h"
#include "xml/TextoVisivel.h"

namespace quorel::cli {

namespace {

namespace fs = std::filesystem;

// Any type other than tpcA3 is shown as A1.
const char* NomeTipo(TSSLTipoCertificado t) {
  return t == TSSLTipoCertificado::tpcA3 ? "A3" : "A1";
}

// A certificate with no expiry date is never counted as expired.
bool Vencido(const TItemArmazem& c, TDataHora agora) {
  return !c.DataVenc.Vazia() && c.DataVenc < agora;
}

// Not valid before its start, as the checks count it.
TValidadeCertificado Inicio(const TItemArmazem& c, TDataHora agora) {
  return AvaliarValidade(c.DataVenc, agora, c.DataInicio);
}

// Expiry is checked before the start date, so a certificate that is both expired and not yet valid
// shows only "(vencido)".
std::string Validade(const TItemArmazem& c, TDataHora agora) {
  if (c.DataVenc.Vazia()) return "?";
  const std::string data = DataHoraBR(c.DataVenc, "DD/MM/YYYY");
  if (Vencido(c, agora)) return data + " (vencido)";
  if (const TValidadeCertificado v = Inicio(c, agora); v.AindaNaoValido)
    return data + " (ainda não válido: " + v.TextoInicio() + ")";
  return data;
}

}  // namespace

// Names go in raw; invalid UTF-8 is dealt with when the caller dumps with
// error_handler_t::replace.
nlohmann::json JsonCertificado(const TItemArmazem& c, TDataHora agora) {
  return {{"serie", c.NumeroSerie},
          {"titular", c.RazaoSocial},
          {"cnpj", c.CNPJ},
          {"emissor", c.Certificadora},
          {"sujeito", c.SubjectName},
          {"emissorCompleto", c.IssuerName},
          {"validade", DataHoraISO(c.DataVenc)},
          {"vencido", Vencido(c, agora)},
          {"inicioValidade", DataHoraISO(c.DataInicio)},
          {"aindaNaoValido", Inicio(c, agora).AindaNaoValido},
          {"tipo", NomeTipo(c.Tipo)},
          {"origem", c.Origem}};
}

std::string TabelaCertificados(const std::vector<TItemArmazem>& itens, TDataHora agora) {
  using TLinha = std::vector<std::string>;
  // The first row is the header; TabelaAlinhada pads every column to its widest cell.
  std::vector<TLinha> linhas = {{"SÉRIE", "TIPO", "VALIDADE", "CNPJ", "TITULAR", "EMISSOR"}};
  for (const TItemArmazem& c : itens)
    linhas.push_back({c.NumeroSerie, NomeTipo(c.Tipo), Validade(c, agora), TextoVisivel(c.CNPJ),
                      TextoVisivel(c.RazaoSocial), TextoVisivel(c.Certificadora)});
  return TabelaAlinhada(linhas);
}

std::unique_ptr<TComando> TComandoCertificados::Criar(CLI::App& app,
                                                      const std::shared_ptr<TOpcoesPrograma>&) {
  auto c = std::make_unique<TComandoCertificados>();
  DeclararJson(app, c->FOpcoes.Json);
  return c;
}

std::unique_ptr<TComando> TComandoImportar::Criar(CLI::App& app, const std::shared_ptr<TOpcoesPrograma>&) {
  auto c = std::make_unique<TComandoImportar>();
  app.add_option("arquivo", c->FOpcoes.ArquivoImportar, "arquivo PFX/P12 a importar")
      ->required()
      ->type_name("ARQUIVO");
  DeclararSenha(app, c->FOpcoes);
  DeclararJson(app, c->FOpcoes.Json);
  return c;
}

int ExecutarCertificados(const TOpcoesCertificados& o, std::ostream& saida) {
  const TArmazemCertificados armazem;
  const std::vector<TItemArmazem> itens = armazem.Listar();
  const TDataHora agora = TDataHora::Agora();
  if (o.Json) {
    nlohmann::json lista = nlohmann::json::array();
    for (const TItemArmazem& c : itens) lista.push_back(JsonCertificado(c, agora));
    // A name that is not valid UTF-8 is shown with replacement characters rather than failing.
    saida << lista.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return kSaidaOk;
  }
  // An empty store is not an error: it prints where the store looked and how to import, and still
  // returns 0.
  if (itens.empty()) {
    saida << "Nenhum certificado no repositório (" << armazem.Opcoes().PastaPKCS12 << ").\n"
          << "Importe um PFX com: quorel-status importar arquivo.pfx\n";
    return kSaidaOk;
  }
  saida << TabelaCertificados(itens, agora);
  return kSaidaOk;
}

int ExecutarImportar(const TOpcoesImportar& o, std::ostream& saida) {
  std::error_code e;
  // The file is checked before the password is asked, so nobody types a password for a file that
  // cannot be opened. The error_code overload keeps is_regular_file from raising; a failure there
  // counts as not a file.
  if (!fs::is_regular_file(o.ArquivoImportar, e) || ::access(o.ArquivoImportar.c_str(), R_OK) != 0)
    throw EArgumento("Arquivo PFX não encontrado ou ilegível: " + o.ArquivoImportar);
  const TTextoSecreto senha = LerSenha(o, o.ArquivoImportar, true);
  const TArmazemCertificados armazem;
  // The item printed below is the one the store returns, so Origem tells where it was saved.
  const TItemArmazem c = armazem.ImportarPFX(o.ArquivoImportar, senha.Texto());
  if (o.Json) {
    saida << JsonCertificado(c, TDataHora::Agora())
                 .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
          << "\n";
    return kSaidaOk;
  }
  saida << "Certificado importado: " << c.NumeroSerie << " — " << TextoVisivel(c.RazaoSocial);
  // The CNPJ part is left out when the certificate has none.
  if (!c.CNPJ.empty()) saida << " (CNPJ " << TextoVisivel(c.CNPJ) << ")";
  saida << ", válido até " << Validade(c, TDataHora::Agora()) << "\n"
        << "Guardado em " << c.Origem << "\n"
        << "Use: quorel-status --serie " << c.NumeroSerie << "\n";
  return kSaidaOk;
}

}  // namespace quorel::cli
