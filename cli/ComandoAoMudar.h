#pragma once
// --ao-mudar: the user's command, run through /bin/sh when a service changes state. The facts go in
// environment variables, never into the command text, so nothing a server wrote is ever parsed by
// the shell: QUOREL_UF, QUOREL_FAMILIA, QUOREL_AMBIENTE, QUOREL_DESFECHO_ANTERIOR, QUOREL_DESFECHO,
// QUOREL_EM_OPERACAO (1 or 0), QUOREL_CSTAT (empty when no reply), QUOREL_XMOTIVO (control characters
// shown visibly, at most 1 KiB).
//
// The command sees nothing else of this process: its environment is the facts plus the few variables
// a notifier needs (kVariaveisDoComando), never a password; it runs in a process group of its own,
// its stdout and stderr on one pipe this process reads (a background child of the command never holds
// quorel-status's own stderr), and it is stopped after kLimiteAoMudar (SIGTERM to its group, SIGKILL
// after the grace).

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "historico/TAlertas.h"
#include "xml/Processo.h"

namespace quorel::cli {

inline constexpr std::chrono::seconds kLimiteAoMudar{60};
// What of a command's output is kept (and copied to stderr); the rest is read and dropped.
inline constexpr std::size_t kLimiteSaidaAoMudar = std::size_t{64} << 10;
// What of this process's environment a command sees: the program search path, the user's home,
// language and time zone, and what a desktop notifier needs to reach the session.
inline constexpr std::array<const char*, 8> kVariaveisDoComando = {
    "PATH", "HOME", "LANG", "TZ", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
};

// "NOME=valor" lines for a change: the one place where facts become variables.
std::vector<std::string> AmbienteDaMudanca(const historico::TMudanca& m);
// A command's whole environment: the variables of kVariaveisDoComando this process has, then `fatos`.
std::vector<std::string> AmbienteDoComando(const std::vector<std::string>& fatos);

struct TResultadoAoMudar {
  int Codigo = -1;    // exit status (128 + signal when a signal ended it); -1 when it did not start
  std::string Saida;  // stdout and stderr, in order, up to kLimiteSaidaAoMudar
  bool SaidaCortada = false;
  std::string Erro;  // why it could not be run
};

// Runs the command with `ambiente` as its whole environment, in the calling thread, to its end or to
// `limite` (then stopped). `vigia`, when given, gets the running process before the wait and null
// after it, so that another thread may signal it meanwhile. Never raises.
TResultadoAoMudar RodarAoMudar(const std::string& comando, const std::vector<std::string>& ambiente,
                               std::chrono::milliseconds limite = kLimiteAoMudar,
                               const std::function<void(TProcesso*)>& vigia = {});

}  // namespace quorel::cli
