#include "cli/ComandoCertificados.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "cli/ComandoStatus.h"
#include "cli/Preparacao.h"
#include "cli/SaidaVerificacao.h"
#include "xml/Fuso.h"

namespace quorel::cli {

namespace {

namespace fs = std::filesystem;

// Names come from certificates made by anyone: a control character (C0, DEL, C1) could move the
// cursor or recolour the user's terminal, so it is shown as '?'.
std::string ParaTerminal(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) {
      r += '?';
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      r += '?';
      ++i;
    } else {
      r += s[i];
    }
  }
  return r;
}

// Columns are as wide as their longest text in characters, not bytes (names carry accents).
std::size_t Largura(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

const char* NomeTipo(TSSLTipoCertificado t) {
  return t == TSSLTipoCertificado::tpcA3 ? "A3" : "A1";
}

bool Vencido(const TItemArmazem& c, TDataHora agora) {
  return !c.DataVenc.Vazia() && c.DataVenc < agora;
}

std::string Validade(const TItemArmazem& c, TDataHora agora) {
  if (c.DataVenc.Vazia()) return "?";
  return DataHoraBR(c.DataVenc, "DD/MM/YYYY") + (Vencido(c, agora) ? " (vencido)" : "");
}

}  // namespace

nlohmann::json JsonCertificado(const TItemArmazem& c, TDataHora agora) {
  return {{"serie", c.NumeroSerie},
          {"titular", c.RazaoSocial},
          {"cnpj", c.CNPJ},
          {"emissor", c.Certificadora},
          {"sujeito", c.SubjectName},
          {"emissorCompleto", c.IssuerName},
          {"validade", DataHoraISO(c.DataVenc)},
          {"vencido", Vencido(c, agora)},
          {"tipo", NomeTipo(c.Tipo)},
          {"origem", c.Origem}};
}

std::string TabelaCertificados(const std::vector<TItemArmazem>& itens, TDataHora agora) {
  using TLinha = std::vector<std::string>;
  std::vector<TLinha> linhas = {{"SÉRIE", "TIPO", "VALIDADE", "CNPJ", "TITULAR", "EMISSOR"}};
  for (const TItemArmazem& c : itens)
    linhas.push_back({c.NumeroSerie, NomeTipo(c.Tipo), Validade(c, agora), ParaTerminal(c.CNPJ),
                      ParaTerminal(c.RazaoSocial), ParaTerminal(c.Certificadora)});
  std::vector<std::size_t> larguras(linhas.front().size(), 0);
  for (const TLinha& l : linhas)
    for (std::size_t i = 0; i < l.size(); ++i) larguras[i] = std::max(larguras[i], Largura(l[i]));
  std::string t;
  for (const TLinha& l : linhas) {
    std::string linha;
    for (std::size_t i = 0; i < l.size(); ++i) {
      linha += l[i];
      if (i + 1 < l.size()) linha += std::string(larguras[i] - Largura(l[i]) + 2, ' ');
    }
    while (!linha.empty() && linha.back() == ' ') linha.pop_back();
    t += linha + "\n";
  }
  return t;
}

int ExecutarCertificados(const TOpcoesLinha& o, std::ostream& saida) {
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
  if (itens.empty()) {
    saida << "Nenhum certificado no repositório (" << armazem.Opcoes().PastaPKCS12 << ").\n"
          << "Importe um PFX com: quorel-status importar arquivo.pfx\n";
    return kSaidaOk;
  }
  saida << TabelaCertificados(itens, agora);
  return kSaidaOk;
}

int ExecutarImportar(const TOpcoesLinha& o, std::ostream& saida) {
  std::error_code e;
  if (!fs::is_regular_file(o.ArquivoImportar, e) || ::access(o.ArquivoImportar.c_str(), R_OK) != 0)
    throw EArgumento("Arquivo PFX não encontrado ou ilegível: " + o.ArquivoImportar);
  TOpcoesLinha comPfx = o;
  comPfx.ArquivoPFX = o.ArquivoImportar;
  const std::string senha = LerSenha(comPfx, true);
  const TArmazemCertificados armazem;
  const TItemArmazem c = armazem.ImportarPFX(o.ArquivoImportar, senha);
  if (o.Json) {
    saida << JsonCertificado(c, TDataHora::Agora())
                 .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
          << "\n";
    return kSaidaOk;
  }
  saida << "Certificado importado: " << c.NumeroSerie << " — " << ParaTerminal(c.RazaoSocial);
  if (!c.CNPJ.empty()) saida << " (CNPJ " << ParaTerminal(c.CNPJ) << ")";
  saida << ", válido até " << Validade(c, TDataHora::Agora()) << "\n"
        << "Guardado em " << c.Origem << "\n"
        << "Use: quorel-status --serie " << c.NumeroSerie << "\n";
  return kSaidaOk;
}

}  // namespace quorel::cli
