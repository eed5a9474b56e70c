/*
 * Reads a local file whole under a byte bound and renders that bound for messages. The file is
 * opened without blocking and checked by fstat to be a regular file within the bound. It is then
 * read into a buffer that grows only up to one byte past the bound.
 */
#include "xml/ArquivoLimitado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "xml/Descritor.h"

namespace quorel {

namespace {

// Uses EIO when errno is 0, so the error never carries code 0.
[[noreturn]] void ErroDoSistema(const std::string& caminho) {
  throw std::system_error(errno ? errno : EIO, std::system_category(), caminho);
}

}  // namespace

// A unit is used only for a whole multiple: 4194304 gives "4 MB", 4096 gives "4 KB" and 1536 gives
// "1536 bytes".
std::string TextoDoLimite(std::size_t limite) {
  if (limite >= (std::size_t{1} << 20) && limite % (std::size_t{1} << 20) == 0)
    return std::to_string(limite >> 20) + " MB";
  if (limite >= 1024 && limite % 1024 == 0) return std::to_string(limite >> 10) + " KB";
  return std::to_string(limite) + " bytes";
}

std::string LerArquivoLimitado(const std::string& caminho, std::size_t limite, std::string_view oQue) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
  const TDescritor f(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (f.Fd() < 0) ErroDoSistema(caminho);
  struct stat st {};
  if (::fstat(f.Fd(), &st) != 0) ErroDoSistema(caminho);
  if (!S_ISREG(st.st_mode))
    throw EArquivoRecusado(std::string(oQue) + " recusado (não é um arquivo comum): " + caminho);
  const std::string excesso =
      std::string(oQue) + " recusado (maior que " + TextoDoLimite(limite) + "): " + caminho;
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > limite) throw EArquivoRecusado(excesso);

  // The size can change between fstat and read: the bound holds whatever the file becomes.
  std::string dados(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t lidos = 0;
  for (;;) {
    // With limite 4096 the buffer stops growing at 4097 bytes; filling it means the file passed
    // the bound.
    if (lidos == dados.size()) {
      if (lidos > limite) throw EArquivoRecusado(excesso);
      dados.resize(std::min(limite + 1, dados.size() * 2));
    }
    const ssize_t n = ::read(f.Fd(), dados.data() + lidos, dados.size() - lidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ErroDoSistema(caminho);
    if (n == 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  dados.resize(lidos);
  return dados;
}

}  // namespace quorel
