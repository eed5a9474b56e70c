#pragma once
// Turns the options into what a run needs: the chosen certificate (with its password from a file,
// a variable or the terminal), the folders, and the components set up alike. Everything the
// user can get wrong is checked here, before anything is sent, and raised as EArgumento.

#include <filesystem>

#include "cli/OpcoesLinha.h"
#include "verificacao/TComponentesVerificacao.h"
#include "verificacao/TVerificacao.h"

namespace quorel::cli {

struct TPreparo {
  TCertificadoEscolhido Certificado;
  std::filesystem::path PastaLogs;
  std::filesystem::path PastaSchemas;
};

// The certificate is --serie, --pfx, else the PFX systemd handed as the credential quorel.pfx. Its
// password: --senha-arquivo, --senha-env, `senha` of the --config file, the credential quorel.senha, else
// asked on the terminal; with `senhaAnterior` (a watch loading a replaced PFX again) that one instead of
// asking.
TPreparo Preparar(const TOpcoesConsulta& o, const TTextoSecreto* senhaAnterior = nullptr);

// Raises EArgumento when --servicos names a file that is missing or unreadable.
void ConferirArquivoServicos(const std::string& arquivo);

// The password of the PFX file `pfx` (or the token's PIN), from where Preparar takes it; asked on the
// terminal only when `exigida`; empty when not exigida and none was given. Raises EArgumento.
TTextoSecreto LerSenha(const TOpcoesSenha& o, const std::string& pfx, bool exigida);

// The components' settings of a run: certificate, time-out, proxy (its password from
// QUOREL_PROXY_SENHA, `proxy-senha` of the --config file or the credential quorel.proxy-senha),
// services INI, folders, environment.
TAjustesComponentes Ajustes(const TOpcoesConsulta& o, const TPreparo& p);

// Applies them to the components.
void Aplicar(TComponentesVerificacao& c, const TOpcoesConsulta& o, const TPreparo& p);

}  // namespace quorel::cli
