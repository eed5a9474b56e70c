#pragma once
// The process-wide list of certificates whose hardware token already received the PIN, so that
// every back end of every component hands a PIN to a token at most once. A PIN the token refused
// is remembered (as a salted digest, never in clear) and never handed to that token again: real
// tokens lock after a few wrong tries.

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "xml/Excecoes.h"

namespace quorel {

// The token refused the PIN (or refused it before in this process).
class EPINIncorreto : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

class TCertificadosComPIN {
 public:
  TCertificadosComPIN();

  // The serial numbers that received the PIN, each followed by ",".
  std::string Texto() const;
  bool Contem(std::string_view numeroSerie) const;

  // Hands the PIN to the token through entregar, once per serial number, under the list's lock (so
  // concurrent loads of one token log in once). Nothing happens when the serial is already listed.
  // When entregar raises EPINIncorreto the PIN is remembered as refused and the error passes on; a
  // PIN refused before raises EPINIncorreto at once, without reaching the token. Other errors pass
  // on and leave the list as it was.
  void Entregar(const std::string& numeroSerie, std::string_view pin, const std::function<void()>& entregar);

 private:
  bool ContemSemTrava(std::string_view numeroSerie) const;
  std::string Impressao(std::string_view numeroSerie, std::string_view pin) const;

  mutable std::mutex FTrava;
  std::string FTexto;
  std::set<std::string> FRecusados;  // digests of (salt, serial, PIN) the token refused
  std::string FSal;
};

// The one list of the process.
TCertificadosComPIN& CertificadosComPIN();

}  // namespace quorel
