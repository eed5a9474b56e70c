/*
 * Makes a named pipe and keeps its read end, plus a write end when asked. Linha cuts lines out of
 * the bytes buffered in FRecebido and calls Receber for more. Receber does one poll-then-read,
 * bounded by the deadline computed by MsAte. SemEscritores drains until Receber gives up, then
 * asks poll whether the pipe is hung up. The destructor removes the path, and the descriptors
 * close through TDescritor.
 */
#include "tests/support/Fifo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorel::teste {

namespace {

std::runtime_error ErroSistema(const std::string& oque) {
  return std::runtime_error(oque + ": " + std::strerror(errno));
}

int MsAte(std::chrono::steady_clock::time_point fim) {
  const auto falta = std::chrono::ceil<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
  // Milliseconds left, rounded up and clamped to between 0 and one day, so poll's int timeout
  // never goes negative or overflows. A deadline already passed gives 0, and poll returns at once.
  return static_cast<int>(std::clamp<long long>(falta.count(), 0, 24 * 3600 * 1000));
}

}  // namespace

TFifo::TFifo(std::string caminho, bool ManterEscritor) : FCaminho(std::move(caminho)) {
  if (::mkfifo(FCaminho.c_str(), 0600) != 0) throw ErroSistema("mkfifo " + FCaminho);
  // Non-blocking open returns at once even with no writer yet, instead of waiting for one.
  FLeitura = TDescritor(::open(FCaminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (FLeitura.Fd() < 0) throw ErroSistema("open " + FCaminho);
  if (ManterEscritor) {
    // A non-blocking write-only open needs a reader, so it succeeds only because the read end is
    // already open.
    FEscrita = TDescritor(::open(FCaminho.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (FEscrita.Fd() < 0) throw ErroSistema("open " + FCaminho);
  }
}

TFifo::~TFifo() {
  ::unlink(FCaminho.c_str());
}

bool TFifo::Receber(std::chrono::steady_clock::time_point fim) {
  for (;;) {
    pollfd p{FLeitura.Fd(), POLLIN, 0};
    const int r = ::poll(&p, 1, MsAte(fim));
    // An interrupted poll retries, and MsAte recomputes the time left.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw ErroSistema("poll " + FCaminho);
    if (r == 0) return false;
    char bloco[4096];
    const ssize_t n = ::read(FLeitura.Fd(), bloco, sizeof bloco);
    if (n > 0) {
      FRecebido.append(bloco, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) throw ErroSistema("read " + FCaminho);
    // Reading 0 bytes after POLLIN means no process holds a write end any more.
    return false;  // every writer left
  }
}

std::optional<std::string> TFifo::Linha(std::chrono::milliseconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  for (;;) {
    const std::size_t p = FRecebido.find('\n');
    if (p != std::string::npos) {
      std::string linha = FRecebido.substr(0, p);
      FRecebido.erase(0, p + 1);
      return linha;
    }
    // A partial line without '\n' stays in FRecebido until the rest arrives or the wait ends.
    if (!Receber(fim)) return std::nullopt;
  }
}

bool TFifo::SemEscritores(std::chrono::milliseconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (Receber(fim)) {
  }
  pollfd p{FLeitura.Fd(), POLLIN, 0};
  // Receber returns false both on time-out and at end of data. POLLHUP tells them apart, because
  // it is reported only when no writer remains.
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

void TFifo::Escrever(std::string_view bytes) {
  if (FEscrita.Fd() < 0) throw std::runtime_error("TFifo sem escritor: " + FCaminho);
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop moves past what was written and goes
    // on.
    const ssize_t n = ::write(FEscrita.Fd(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ErroSistema("write " + FCaminho);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace quorel::teste
