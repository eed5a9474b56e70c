#pragma once
// Exception classes shared by every layer. Messages are the system's Portuguese texts.

#include <memory>
#include <stdexcept>
#include <string>

#include "xml/FatosTransporte.h"

namespace quorel {

// The framework's one exception: its message, and what the transport learned when a post failed
// (copied along when one exception is rethrown as another, so the facts reach the diagnosis).
class EZeltDFeException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  EZeltDFeException(const std::string& mensagem, TFatosTransporte fatos)
      : std::runtime_error(mensagem), FFatos(std::make_shared<const TFatosTransporte>(std::move(fatos))) {}
  EZeltDFeException(const std::string& mensagem, std::shared_ptr<const TFatosTransporte> fatos)
      : std::runtime_error(mensagem), FFatos(std::move(fatos)) {}

  // Null unless the failure came from (or through) a post. Never raises.
  const TFatosTransporte* FatosTransporte() const noexcept { return FFatos.get(); }
  const std::shared_ptr<const TFatosTransporte>& FatosCompartilhados() const noexcept { return FFatos; }

 private:
  std::shared_ptr<const TFatosTransporte> FFatos;
};

// The transport facts an exception carries, if it is one of ours; null otherwise. Never raises.
inline std::shared_ptr<const TFatosTransporte> FatosDaExcecao(const std::exception* e) noexcept {
  const auto* z = dynamic_cast<const EZeltDFeException*>(e);
  return z ? z->FatosCompartilhados() : nullptr;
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
