#pragma once
// --ao-mudar: the user's command, run through /bin/sh when a service changes state. The facts go in
// environment variables, never into the command text, so nothing a server wrote is ever parsed by
// the shell: QUOREL_UF, QUOREL_FAMILIA, QUOREL_AMBIENTE, QUOREL_DESFECHO_ANTERIOR, QUOREL_DESFECHO,
// QUOREL_EM_OPERACAO (1 or 0), QUOREL_CSTAT (empty when no reply), QUOREL_XMOTIVO (control characters
// shown visibly, at most 1 KiB). Its output goes to stderr, so stdout keeps the run's own output.

#include <chrono>
#include <string>
#include <vector>

#include "historico/TAlertas.h"

namespace quorel::cli {

// A command still running after this is stopped (its whole process group).
inline constexpr std::chrono::seconds kLimiteAoMudar{60};

// "NOME=valor" lines for a change.
std::vector<std::string> AmbienteDaMudanca(const historico::TMudanca& m);

// Runs the command with the process's environment plus `extra`; returns its exit status (128 + signal
// when killed, -1 when it could not start). Never raises.
int RodarAoMudar(const std::string& comando, const std::vector<std::string>& extra,
                 std::chrono::milliseconds limite = kLimiteAoMudar);

}  // namespace quorel::cli
