#pragma once
// When new log files reach the disk. By default CriarArquivoNovo syncs each file before it returns,
// on the call's path. While a TSincronizacaoAdiada is alive (a front end makes one around a run),
// the written file is handed to it instead and synced by its own thread while the call goes on;
// Concluir waits until every file handed over is on disk, so a run still reports success only
// after its files are safe.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace quorel {

class TSincronizacaoAdiada {
 public:
  // Raises std::logic_error when another one is alive (one per process).
  TSincronizacaoAdiada();
  // Waits for the files still pending; reports nothing (call Concluir to know).
  ~TSincronizacaoAdiada();
  TSincronizacaoAdiada(const TSincronizacaoAdiada&) = delete;
  TSincronizacaoAdiada& operator=(const TSincronizacaoAdiada&) = delete;

  // Waits until every file handed over so far is synced and closed. Raises std::system_error
  // ("Erro ao salvar. " and the file) for the first file that failed since the last Concluir (that file was
  // removed, as CriarArquivoNovo removes a file it could not complete).
  void Concluir();
  // Concluir of the one alive; nothing when none is.
  static void ConcluirAtiva();

  // Takes over a written file's descriptor: it is synced, then closed. False when none is alive,
  // and the caller syncs and closes it itself. Never raises but std::bad_alloc (then the
  // descriptor stays the caller's).
  static bool Entregar(int Descritor, const std::string& Nome);

 private:
  struct TPendente {
    int Descritor;
    std::string Nome;
  };
  void Trabalhar();

  std::mutex FTrava;
  std::condition_variable FMudou;
  std::deque<TPendente> FFila;
  bool FSincronizando = false;  // the thread holds one file out of the queue
  bool FParar = false;
  std::system_error FErro{std::error_code()};
  bool FFalhou = false;
  std::thread FThread;
};

}  // namespace quorel
