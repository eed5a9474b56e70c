#pragma once
// The settings a front end gives the components of a run, as plain values: the certificate,
// the folders, the environment, the time-out, the proxy, the services INI and who is asked for a
// password.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "security/InteracaoCertificado.h"
#include "security/TextoSecreto.h"
#include "xml/Codigos.h"

namespace quorel {

// The certificate a run uses: a serial number from the store, or a PFX file with its password.
// Neither means none was chosen. Moved, or copied on purpose (Copia): the password is one.
struct TCertificadoEscolhido {
  std::string NumeroSerie{};
  std::string ArquivoPFX{};
  TTextoSecreto Senha{};  // of the PFX file, or the token's PIN

  bool Vazio() const { return NumeroSerie.empty() && ArquivoPFX.empty(); }
  TCertificadoEscolhido Copia() const { return {NumeroSerie, ArquivoPFX, Senha.Copia()}; }
};

struct TAjustesComponentes {
  TCertificadoEscolhido Certificado{};
  std::filesystem::path PastaLogs{};     // NFe/, CTe/, NFCe/, MDFe/ are made under it
  std::filesystem::path PastaSchemas{};  // holds NFe/, CTe/, MDFe/
  TdoxTipoAmbiente Ambiente = TdoxTipoAmbiente::taProducao;
  std::int32_t TempoLimiteMs = 0;  // 0: the components' default
  std::string ProxyHost{};         // empty: no proxy
  std::string ProxyPorta{};
  std::string ProxyUsuario{};
  TTextoSecreto ProxySenha{};
  std::string IniServicos{};  // replaces the embedded address tables when given (absolute path)
  // Strict mode: a SEFAZ server that does not prove who it is fails its call (layer tls-servidor).
  // Also on when internet-settings.ini says VerificarServidor=1.
  bool VerificarServidor = false;
  // A stop requested here ends the calls under way at once and refuses later ones.
  std::stop_token Parada{};
  // Who is asked for a password or PIN the configuration does not hold; null: nobody.
  std::shared_ptr<TInteracaoCertificado> Interacao{};

  // Moved, or copied on purpose: the two secrets are.
  TAjustesComponentes Copia() const;
};

}  // namespace quorel
