#pragma once
// A failure told in Portuguese with its cause, for a row, a Panorama cell or the footer: one table
// from the facts the transport kept (the layer, libcurl's code, the server certificate's check) and
// from the system's error numbers to a short text ("tempo esgotado na negociação TLS",
// "certificado do servidor emitido por autoridade desconhecida", "pasta somente leitura"). The raw
// text stays where it was (tooltip, history, log): this only names the cause.

#include <QString>
#include <string>

#include "verificacao/TDiagnostico.h"

namespace quorel::app {

// A call that raised: what went wrong, in a few words.
QString CausaDaFalha(const TDiagnostico& Diagnostico, const TConfiancaServidor& Servidor, const std::string& Texto);
// A local failure (a file, a folder, a key): the system's reason named ("disco cheio"), else the
// message's own detail (its last line), bounded.
QString CausaLocal(const std::string& Texto);

}  // namespace quorel::app
