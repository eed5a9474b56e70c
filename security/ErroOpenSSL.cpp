/*
 * Turns this thread's pending OpenSSL errors into one message, emptying the queue.
 */
#include "security/ErroOpenSSL.h"

#include <openssl/err.h>

namespace quorel {

std::string MensagemOpenSSL(std::string_view seVazia) {
  std::string msg;
  // Each entry's text is cut to fit 256 bytes.
  char linha[256];
  while (const unsigned long e = ERR_get_error()) {
    ERR_error_string_n(e, linha, sizeof linha);
    if (!msg.empty()) msg += "; ";
    msg += linha;
  }
  if (msg.empty()) msg = seVazia;
  return msg;
}

}  // namespace quorel
