#pragma once
// SIGINT and SIGTERM end quorel-status as the system would, once what must not outlive it has been
// stopped. InstalarParadaPorSinal, first thing in main, blocks both signals (every thread started
// later inherits that) and waits for them on a thread of its own; when one arrives, the actions of
// the TAoSinal objects alive then run, and the process ends by that same signal (a shell sees 130 or
// 143). A signal the process was started with ignored (a background job) stays ignored.

#include <functional>

namespace quorel::cli {

// Raises std::system_error when the signals cannot be blocked or the thread cannot start.
void InstalarParadaPorSinal();

// Returns at once unless a signal is being handled; then it never returns, since the process ends by
// that signal (a run a signal stopped ends by it, not by its own exit code). Never raises.
void EsperarFimPorSinal() noexcept;

// An action for SIGINT/SIGTERM while the object lives; without InstalarParadaPorSinal it never runs.
class TAoSinal {
 public:
  // Raises only for memory.
  explicit TAoSinal(std::function<void()> Acao);
  // Waits for the action when it is running (the process then ends before this returns).
  ~TAoSinal();
  TAoSinal(const TAoSinal&) = delete;
  TAoSinal& operator=(const TAoSinal&) = delete;
};

}  // namespace quorel::cli
