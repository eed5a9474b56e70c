#pragma once
// A run that cannot be made as it was set up (logs folder not writable, certificate unreadable):
// nothing was asked of any server. The message is one Portuguese line a front end shows as it is.

#include <stdexcept>

namespace quorel {

class EVerificacao : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorel
