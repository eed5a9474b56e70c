#pragma once
// OpenSSL's error queue as message text, and a holder that wipes a clear secret when it dies.

#include <string>
#include <string_view>

namespace quorel {

// Drains OpenSSL's error queue of this thread into one line (entries joined by "; "); the fallback
// when the queue is empty, so a failure never carries an empty message.
std::string MensagemOpenSSL(std::string_view seVazia = "erro desconhecido da biblioteca OpenSSL");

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

}  // namespace quorel
