#pragma once
// What the history raises: the file cannot be opened, is locked by another program, is damaged or
// was written by a newer release. The message is one Portuguese line with sqlite's own text.

#include <stdexcept>

namespace quorel::historico {

class EHistorico : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorel::historico
