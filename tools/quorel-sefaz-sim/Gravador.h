#pragma once
// Records every request the simulator receives, one file per request, so tests can check the wire:
//   NNNN.http     request line, headers (one "Name: value" per line), a blank line, the body bytes
//   NNNN.cliente  the client certificate's subject (RFC 2253), only when one was presented
// Files appear whole (written aside, then renamed). Numbers start at 0001 in arrival order.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorel::sim {

struct TCabecalho {
  std::string Nome, Valor;
};

class TGravador {
 public:
  // An empty folder records nothing (requests are still numbered).
  explicit TGravador(std::filesystem::path pasta);

  std::size_t ProximoNumero() { return ++FUltimo; }
  void Gravar(std::size_t numero, std::string_view linhaPedido, const std::vector<TCabecalho>& cabecalhos,
              std::string_view corpo, std::string_view sujeitoCliente) const;

 private:
  void GravarArquivo(const std::string& nome, std::string_view conteudo) const;

  std::filesystem::path FPasta;
  std::atomic<std::size_t> FUltimo{0};
};

}  // namespace quorel::sim
