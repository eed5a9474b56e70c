#include "cli/Preparacao.h"

#include <unistd.h>

#include "cli/Senha.h"
#include "dfe/PastaDosSchemas.h"
#include "verificacao/PastaDeLogs.h"
#include "xml/Texto.h"

namespace quorel::cli {

namespace fs = std::filesystem;

namespace {

bool Legivel(const std::string& arquivo) {
  std::error_code e;
  return fs::is_regular_file(arquivo, e) && ::access(arquivo.c_str(), R_OK) == 0;
}

}  // namespace

TTextoSecreto LerSenha(const TOpcoesSenha& o, const std::string& pfx, bool exigida) {
  if (!o.SenhaArquivo.empty()) return SenhaDeArquivo(o.SenhaArquivo);
  if (!o.SenhaVariavel.empty()) return SenhaDeVariavel(o.SenhaVariavel);
  if (!exigida) return {};
  if (auto s = PerguntarSenha("Senha do certificado " + pfx)) return std::move(*s);
  throw EArgumento("Senha do PFX não informada: use --senha-arquivo, --senha-env ou um terminal");
}

void ConferirArquivoServicos(const std::string& arquivo) {
  if (!arquivo.empty() && !Legivel(arquivo))
    throw EArgumento("Arquivo de serviços não encontrado ou ilegível: " + arquivo);
}

TPreparo Preparar(const TOpcoesConsulta& o) {
  TPreparo p;
  if (o.NumeroSerie.empty() && o.ArquivoPFX.empty())
    throw EArgumento("Nenhum Certificado Digital Informado: use --serie ou --pfx");
  if (!o.ArquivoPFX.empty() && !Legivel(o.ArquivoPFX))
    throw EArgumento("Arquivo PFX não encontrado ou ilegível: " + o.ArquivoPFX);
  ConferirArquivoServicos(o.IniServicos);
  p.PastaLogs = PastaDeLogs(o.PastaLogs, PastaDoPrograma());
  p.PastaSchemas = PastaDosSchemas();
  p.Certificado.NumeroSerie = o.NumeroSerie;
  p.Certificado.ArquivoPFX = o.ArquivoPFX.empty() ? std::string() : fs::absolute(o.ArquivoPFX).string();
  p.Certificado.Senha = LerSenha(o, o.ArquivoPFX, !o.ArquivoPFX.empty());
  return p;
}

TAjustesComponentes Ajustes(const TOpcoesConsulta& o, const TPreparo& p) {
  TAjustesComponentes a;
  a.Certificado = p.Certificado.Copia();
  a.PastaLogs = p.PastaLogs;
  a.PastaSchemas = p.PastaSchemas;
  a.Ambiente = o.Ambiente;
  a.TempoLimiteMs = o.TempoLimiteMs;
  a.VerificarServidor = o.VerificarServidor;
  if (!o.Proxy.empty()) {
    const auto dp = o.Proxy.rfind(':');
    a.ProxyHost = o.Proxy.substr(0, dp);
    a.ProxyPorta = o.Proxy.substr(dp + 1);
  }
  a.ProxyUsuario = o.ProxyUsuario;
  if (std::optional<TTextoSecreto> proxySenha = SegredoDoAmbiente("QUOREL_PROXY_SENHA"))
    a.ProxySenha = std::move(*proxySenha);
  if (!o.IniServicos.empty()) a.IniServicos = fs::absolute(o.IniServicos).string();
  return a;
}

void Aplicar(TComponentesVerificacao& c, const TOpcoesConsulta& o, const TPreparo& p) {
  c.Ajustar(Ajustes(o, p));
}

}  // namespace quorel::cli
