#pragma once
// A helper program run by a test (the SEFAZ simulator, a proxy): started with posix_spawn, its end
// awaited through a pidfd (no polling), stopped with SIGTERM and, when it does not end within 10 s,
// SIGKILL, so a test never hangs on it. Stopped on destruction.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace quorel::teste {

class TProcesso {
 public:
  // argv[0] is a path. With LerSaida its standard output comes back through PrimeiraLinha; otherwise it
  // is shared with the test's. Raises std::runtime_error (with the system's text) when the program
  // cannot be started.
  explicit TProcesso(std::vector<std::string> argv, bool LerSaida = false);
  ~TProcesso();
  TProcesso(const TProcesso&) = delete;
  TProcesso& operator=(const TProcesso&) = delete;

  pid_t Pid() const { return FPid; }
  // The first line the program prints, without its line end; empty when it closed its output or
  // printed no whole line within `limite`. The rest of its output is not read: the pipe is closed.
  std::string PrimeiraLinha(std::chrono::milliseconds limite);
  // Waits up to `limite` for the program to end on its own; true when it has.
  bool EsperarFim(std::chrono::milliseconds limite);
  // Stops the program now (if it still runs) and returns its exit status; -1 when it was killed by a
  // signal or already stopped.
  int Parar();

 private:
  pid_t FPid = -1;
  int FPidFd = -1;  // readable once the process has ended
  int FSaida = -1;  // read end of its standard output, with LerSaida
};

}  // namespace quorel::teste
