#pragma once
// The runs of quorel-status: one UF through the verification chain, and the exit code its outcome
// gives. Output goes to the stream given; nothing is written when the run ends with code 2.

#include <iosfwd>

#include "cli/OpcoesLinha.h"
#include "verificacao/TResultadoEtapa.h"

namespace quorel::cli {

// 0 every selected service in operation (internet online, certificate valid), 1 some service not
// in operation, in contingency or unreachable, 2 the check itself could not be made.
inline constexpr int kSaidaOk = 0;
inline constexpr int kSaidaServicos = 1;
inline constexpr int kSaidaErro = 2;

// The exit code of a finished run. A run that ended on the certificate, or on a call that failed
// on this machine (settings, saving, schema, proxy) before reaching the SEFAZ, could not check
// anything: it raises EArgumento with the chain's message.
// ComProxy: the calls went through a proxy.
int CodigoSaida(const TRelatorioVerificacao& r, bool ComProxy);

// Runs the chain for o.UF with the calls at once and prints the table or the JSON.
int ExecutarUmaUF(const TOpcoesLinha& o, std::ostream& saida);

// Colours only when asked, or on a terminal when left to auto.
bool UsarCores(const TOpcoesLinha& o);

}  // namespace quorel::cli
