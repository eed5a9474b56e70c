#pragma once
// What the certificate back end may need from a person: the password of a store PFX (or the PIN of a
// token) and the choice of a certificate. The core never opens a dialog itself: a front end puts its
// implementation in the components' certificate settings (TCertificadosConf::SetInteracao, which the
// facade mirrors), and a test a scripted one. Without one, a key that needs a secret is used with the
// configured password and the picker is not supported.

#include <optional>
#include <string>

#include "security/TArmazemCertificados.h"
#include "security/TextoSecreto.h"

namespace quorel {

// A cancelled prompt fails the key's use with this, never a second try on a token.
inline constexpr const char* kMsgSenhaNaoInformada =
    "Senha do Certificado Digital não informada: operação cancelada pelo usuário.";

class TInteracaoCertificado {
 public:
  virtual ~TInteracaoCertificado() = default;

  // The password of a store PFX, or the PIN of a token that has not received one in this process,
  // asked when none is configured; nullopt when the person cancels. May be called from any thread,
  // by several components at once.
  virtual std::optional<TTextoSecreto> PedirSenha(const TItemArmazem& Certificado) = 0;
  // The picker over the store (which may import a PFX into it): the chosen serial number, empty when
  // the person cancels. Called on the thread that asked the facade to pick.
  virtual std::string SelecionarCertificado(TArmazemCertificados& Armazem) = 0;
};

}  // namespace quorel
