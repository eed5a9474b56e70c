/*
 * Writes each received request to disk as whole files. Gravar formats the request line, the
 * headers, a blank line and the body into NNNN.http, and writes NNNN.cliente only when a client
 * subject is given. GravarArquivo writes each file under a .tmp name and then renames it into
 * place.
 */
#include "Gravador.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace quorel::sim {

TGravador::TGravador(std::filesystem::path pasta) : FPasta(std::move(pasta)) {
  if (!FPasta.empty()) std::filesystem::create_directories(FPasta);
}

void TGravador::GravarArquivo(const std::string& nome, std::string_view conteudo) const {
  const std::filesystem::path destino = FPasta / nome;
  std::filesystem::path temp = destino;
  temp += ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    // The stream is checked before it closes at the end of the scope, so a failed write throws
    // before the rename and the destination name is never touched.
    if (!f) throw std::runtime_error("não foi possível gravar " + temp.string());
  }
  std::filesystem::rename(temp, destino);
}

void TGravador::Gravar(std::size_t numero, std::string_view linhaPedido,
                       const std::vector<TCabecalho>& cabecalhos, std::string_view corpo,
                       std::string_view sujeitoCliente) const {
  if (FPasta.empty()) return;
  char base[16];
  // Request 7 gives the base name "0007", so the files are 0007.http and 0007.cliente.
  std::snprintf(base, sizeof base, "%04zu", numero);
  if (!sujeitoCliente.empty()) GravarArquivo(std::string(base) + ".cliente", sujeitoCliente);
  std::string texto(linhaPedido);
  texto += '\n';
  for (const TCabecalho& c : cabecalhos) texto += c.Nome + ": " + c.Valor + "\n";
  texto += '\n';
  texto += corpo;
  GravarArquivo(std::string(base) + ".http", texto);
}

}  // namespace quorel::sim
