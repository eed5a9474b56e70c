#pragma once
// tinyproxy, a real HTTP CONNECT proxy on 127.0.0.1 with basic authentication, for one test: it lets
// CONNECT through only to the one destination port, and is stopped on destruction.

#include <filesystem>
#include <string>

#include "xml/Processo.h"

namespace quorel::teste {

class TProxyLocal {
 public:
  // Its configuration goes into `pasta`. Raises std::runtime_error when tinyproxy cannot be started
  // or does not accept connections within 30 s.
  TProxyLocal(const std::filesystem::path& pasta, int PortaDestino, const std::string& Usuario = "usuario",
              const std::string& Senha = "senha");

  // "127.0.0.1:<port>"
  std::string Endereco() const { return "127.0.0.1:" + std::to_string(FPorta); }

 private:
  int FPorta;
  TProcesso FProcesso;
};

}  // namespace quorel::teste
