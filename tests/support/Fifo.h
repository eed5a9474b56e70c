#pragma once
// A named pipe through which programs a test started tell it things (a line per event), or through
// which the test lets them go on (a byte each). Every wait is bounded, and the end of the last writer
// is seen without polling a clock.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "xml/Descritor.h"

namespace quorel::teste {

class TFifo {
 public:
  // Makes the pipe at `caminho` and opens its read end. With ManterEscritor the test holds a write end
  // too: the pipe never looks abandoned between short-lived writers, and Escrever can feed readers.
  // Raises std::runtime_error with the system's text.
  TFifo(std::string caminho, bool ManterEscritor);
  ~TFifo();
  TFifo(const TFifo&) = delete;
  TFifo& operator=(const TFifo&) = delete;

  const std::string& Caminho() const { return FCaminho; }
  // The next line, without its end; nullopt when none came within `limite` or every writer left.
  std::optional<std::string> Linha(std::chrono::milliseconds limite);
  // Waits up to `limite` until every writer that opened the pipe has closed it (lines still unread
  // are kept); false on time-out. Meaningless with ManterEscritor.
  bool SemEscritores(std::chrono::milliseconds limite);
  // Hands bytes to whoever reads the pipe (ManterEscritor only). Raises std::runtime_error.
  void Escrever(std::string_view bytes);

 private:
  // One bounded wait for data; false when nothing more can come or the time is up.
  bool Receber(std::chrono::steady_clock::time_point fim);

  std::string FCaminho;
  TDescritor FLeitura, FEscrita;
  std::string FRecebido;
};

}  // namespace quorel::teste
