#pragma once
// Owner of a POSIX file descriptor: closed once, when the owner goes (a close that fails is not
// reported: callers that must know whether the data reached the disk sync and close themselves).

#include <unistd.h>

#include <utility>

namespace quorel {

class TDescritor {
 public:
  explicit TDescritor(int fd = -1) noexcept : FFd(fd) {}
  ~TDescritor() {
    if (FFd >= 0) ::close(FFd);
  }
  TDescritor(TDescritor&& o) noexcept : FFd(std::exchange(o.FFd, -1)) {}
  TDescritor& operator=(TDescritor&& o) noexcept {
    if (this != &o) {
      if (FFd >= 0) ::close(FFd);
      FFd = std::exchange(o.FFd, -1);
    }
    return *this;
  }

  int Fd() const noexcept { return FFd; }

 private:
  int FFd;
};

}  // namespace quorel
