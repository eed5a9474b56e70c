#pragma once
// A private D-Bus session bus for one test (dbus-daemon with the distribution's session
// configuration, on a socket of its own): what the window sends to the desktop goes there, and the
// test listens on it. Stopped on destruction.

#include <string>

#include "xml/Processo.h"

namespace quorel::teste {

class TBarramentoDBus {
 public:
  // Raises std::runtime_error when dbus-daemon cannot be started or tells no address within 10 s.
  TBarramentoDBus();

  // The bus's address ("unix:path=...,guid=..."), for DBUS_SESSION_BUS_ADDRESS.
  const std::string& Endereco() const { return FEndereco; }

 private:
  TProcesso FProcesso;
  std::string FEndereco;
};

}  // namespace quorel::teste
