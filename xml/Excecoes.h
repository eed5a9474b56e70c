#pragma once
// Exception classes shared by every layer. Messages are the system's Portuguese texts.

#include <stdexcept>
#include <string>

namespace quorel {

// The framework's one exception; carries only its message.
class EZeltDFeException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
