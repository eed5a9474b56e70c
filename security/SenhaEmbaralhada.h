#pragma once
// Where a user's password lives between uses: only in scrambled form, under a key taken from the
// clock when it was set. Its clear form comes out as a TTextoSecreto, for one operation.

#include <string>
#include <string_view>

#include "security/TextoSecreto.h"

namespace quorel {

class TSenhaEmbaralhada {
 public:
  TSenhaEmbaralhada() = default;
  ~TSenhaEmbaralhada();
  TSenhaEmbaralhada(const TSenhaEmbaralhada&) = default;
  TSenhaEmbaralhada& operator=(const TSenhaEmbaralhada&) = default;

  // Stores the password unless it is the one already stored under the current key; a new key
  // ("hhnnsszzz" of the current local time) is made each time. True when something changed.
  bool Definir(std::string_view clara);
  // The clear password.
  TTextoSecreto Clara() const;
  void Limpar();

  const std::string& Embaralhada() const { return FSenha; }
  const std::string& Chave() const { return FK; }

 private:
  std::string FSenha;  // scrambled bytes
  std::string FK;      // scrambling key
};

// The current local time as "hhnnsszzz" (hours, minutes, seconds, milliseconds).
std::string ChaveDoRelogio();

}  // namespace quorel
