#pragma once
// Where a user's secret lives: a password held only in scrambled form, under a key taken from the
// clock when it was set, and a clear password or PIN held for one operation and wiped afterwards.

#include <string>
#include <string_view>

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
  // The clear password (the caller should wipe it after use).
  std::string Clara() const;
  void Limpar();

  const std::string& Embaralhada() const { return FSenha; }
  const std::string& Chave() const { return FK; }

 private:
  std::string FSenha;  // scrambled bytes
  std::string FK;      // scrambling key
};

// Wipes the bytes of a text that held a secret (OPENSSL_cleanse) and empties it.
void ApagarSegredo(std::string& s) noexcept;

// A clear password or PIN for the duration of one operation; wiped on destruction.
class TTextoSecreto {
 public:
  // Copies, then wipes the given text: a moved-from short string would keep its bytes.
  explicit TTextoSecreto(std::string s) : FTexto(s) { ApagarSegredo(s); }
  ~TTextoSecreto() { ApagarSegredo(FTexto); }
  TTextoSecreto(const TTextoSecreto&) = delete;
  TTextoSecreto& operator=(const TTextoSecreto&) = delete;

  const std::string& Texto() const { return FTexto; }
  bool Vazio() const { return FTexto.empty(); }

 private:
  std::string FTexto;
};

// The current local time as "hhnnsszzz" (hours, minutes, seconds, milliseconds).
std::string ChaveDoRelogio();

}  // namespace quorel
