#pragma once
// Exception classes shared by every layer. Messages are the system's Portuguese texts.

#include <memory>
#include <stdexcept>
#include <string>

namespace quorel {

// What the layer that raised learned about a failure, for the layers above to read as facts rather
// than from the prose of the message. Each layer derives its own (security/FatosTransporte.h).
struct TDetalhesFalha {
  virtual ~TDetalhesFalha() = default;
};

// The framework's one exception: its message, and the facts of the failure when a layer attached
// them (copied along when one exception is rethrown as another, so the facts reach the diagnosis).
class EZeltDFeException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  EZeltDFeException(const std::string& mensagem, std::shared_ptr<const TDetalhesFalha> detalhes)
      : std::runtime_error(mensagem), FDetalhes(std::move(detalhes)) {}

  // Null when none were attached. Never raises.
  const std::shared_ptr<const TDetalhesFalha>& Detalhes() const noexcept { return FDetalhes; }

 private:
  std::shared_ptr<const TDetalhesFalha> FDetalhes;
};

// The facts an exception carries, if it is one of ours; null otherwise. Never raises.
inline std::shared_ptr<const TDetalhesFalha> DetalhesDaExcecao(const std::exception* e) noexcept {
  const auto* z = dynamic_cast<const EZeltDFeException*>(e);
  return z ? z->Detalhes() : nullptr;
}

class EZeltNFeException : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};
class EZeltCTeException : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};
class EZeltMDFeException : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

// A text that cannot be converted to the number or date asked for.
class EConversao : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorel
