/*
 * Reads and writes whole files in binary mode, bytes unchanged; a read that cannot open yields an
 * empty string, while a failed write raises.
 */
#include "tests/support/Arquivos.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorel::teste {

std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void GravarArquivo(const std::filesystem::path& p, const std::string& conteudo) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << conteudo;
  // Closing before the check makes flush failures visible in the stream state.
  f.close();
  if (!f) throw std::runtime_error("não foi possível gravar " + p.string());
}

}  // namespace quorel::teste
