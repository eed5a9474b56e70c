/*
 * Preparar checks the certificate choice and the files, picks the folders and obtains the
 * password, giving a TPreparo. Ajustes combines that with the options into the components'
 * settings, and Aplicar hands those to the components. The password and the proxy password are
 * each looked for in a fixed order of sources, and the first one that gives a value wins.
 */
#include "cli/Preparacao.h"

#include <unistd.h>

#include "cli/Senha.h"
#include "dfe/PastaDosSchemas.h"
#include "verificacao/PastaDeLogs.h"
#include "xml/Texto.h"

namespace quorel::cli {

namespace fs = std::filesystem;

namespace {

// The password from a file, a variable, the --config file or a systemd credential; nullopt when none
// of them gives one.
std::optional<TTextoSecreto> SenhaSemPerguntar(const TOpcoesSenha& o) {
  // The order is the precedence: a named file beats a variable, which beats the --config file,
  // which beats the systemd credential.
  if (!o.SenhaArquivo.empty()) return SenhaDeArquivo(o.SenhaArquivo);
  if (!o.SenhaVariavel.empty()) return SenhaDeVariavel(o.SenhaVariavel);
  if (std::optional<TTextoSecreto> s = SegredoConfigurado("senha")) return s;
  if (const std::string c = ArquivoDeCredencial(kCredencialSenha); !c.empty()) return SenhaDeArquivo(c);
  return std::nullopt;
}

// --pfx, else (no --serie either) the PFX systemd handed the service.
std::string ArquivoPFX(const TOpcoesCertificado& o) {
  // --serie alone keeps the PFX empty, so the systemd credential is consulted only when neither
  // option was given.
  if (!o.ArquivoPFX.empty() || !o.NumeroSerie.empty()) return o.ArquivoPFX;
  return ArquivoDeCredencial(kCredencialPFX);
}

bool Legivel(const std::string& arquivo) {
  std::error_code e;
  // The error_code overload turns a missing or unreachable path into false instead of an
  // exception; access then checks read permission.
  return fs::is_regular_file(arquivo, e) && ::access(arquivo.c_str(), R_OK) == 0;
}

}  // namespace

TTextoSecreto LerSenha(const TOpcoesSenha& o, const std::string& pfx, bool exigida) {
  if (std::optional<TTextoSecreto> s = SenhaSemPerguntar(o)) return std::move(*s);
  // A certificate with no password required and no source configured gets an empty password
  // without a prompt.
  if (!exigida) return {};
  if (auto s = PerguntarSenha("Senha do certificado " + pfx)) return std::move(*s);
  throw EArgumento("Senha do PFX não informada: use --senha-arquivo, --senha-env ou um terminal");
}

void ConferirArquivoServicos(const std::string& arquivo) {
  if (!arquivo.empty() && !Legivel(arquivo))
    throw EArgumento("Arquivo de serviços não encontrado ou ilegível: " + arquivo);
}

TPreparo Preparar(const TOpcoesConsulta& o, const TTextoSecreto* senhaAnterior) {
  TPreparo p;
  const std::string pfx = ArquivoPFX(o);
  if (o.NumeroSerie.empty() && pfx.empty())
    throw EArgumento("Nenhum Certificado Digital Informado: use --serie ou --pfx");
  if (!pfx.empty() && !Legivel(pfx)) throw EArgumento("Arquivo PFX não encontrado ou ilegível: " + pfx);
  ConferirArquivoServicos(o.IniServicos);
  p.PastaLogs = PastaDeLogs(o.PastaLogs, PastaDoPrograma());
  p.PastaSchemas = PastaDosSchemas();
  p.Certificado.NumeroSerie = o.NumeroSerie;
  // Made absolute now, so the path still resolves if the working directory later changes.
  p.Certificado.ArquivoPFX = pfx.empty() ? std::string() : fs::absolute(pfx).string();
  // When reloading, a source that needs no prompt still wins, so a changed file or variable takes
  // effect; otherwise the earlier password is copied and the user is never asked again.
  if (senhaAnterior) {
    std::optional<TTextoSecreto> s = SenhaSemPerguntar(o);
    p.Certificado.Senha = s ? std::move(*s) : senhaAnterior->Copia();
  } else {
    p.Certificado.Senha = LerSenha(o, pfx, !pfx.empty());
  }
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
    // The proxy is split at its last colon: "proxy.local:3128" gives host "proxy.local" and port
    // "3128".
    const auto dp = o.Proxy.rfind(':');
    a.ProxyHost = o.Proxy.substr(0, dp);
    a.ProxyPorta = o.Proxy.substr(dp + 1);
  }
  a.ProxyUsuario = o.ProxyUsuario;
  // The proxy password comes from the environment first, then the --config file, then the
  // credential; with none of them it keeps its default.
  if (std::optional<TTextoSecreto> proxySenha = SegredoDoAmbiente("QUOREL_PROXY_SENHA")) {
    a.ProxySenha = std::move(*proxySenha);
  } else if (std::optional<TTextoSecreto> configurada = SegredoConfigurado("proxy-senha")) {
    a.ProxySenha = std::move(*configurada);
  } else if (const std::string c = ArquivoDeCredencial(kCredencialSenhaProxy); !c.empty()) {
    a.ProxySenha = SenhaDeArquivo(c);
  }
  if (!o.IniServicos.empty()) a.IniServicos = fs::absolute(o.IniServicos).string();
  return a;
}

void Aplicar(TComponentesVerificacao& c, const TOpcoesConsulta& o, const TPreparo& p) {
  c.Ajustar(Ajustes(o, p));
}

}  // namespace quorel::cli
