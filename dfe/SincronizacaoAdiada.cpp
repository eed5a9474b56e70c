#include "dfe/SincronizacaoAdiada.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace quorel {

namespace {

std::mutex gTravaAtiva;
TSincronizacaoAdiada* gAtiva = nullptr;  // guarded by gTravaAtiva

}  // namespace

TSincronizacaoAdiada::TSincronizacaoAdiada() {
  const std::lock_guard trava(gTravaAtiva);
  if (gAtiva) throw std::logic_error("Já existe uma sincronização adiada de arquivos neste processo");
  FThread = std::thread(&TSincronizacaoAdiada::Trabalhar, this);
  gAtiva = this;
}

TSincronizacaoAdiada::~TSincronizacaoAdiada() {
  {
    const std::lock_guard trava(gTravaAtiva);
    gAtiva = nullptr;
  }
  {
    const std::lock_guard trava(FTrava);
    FParar = true;
  }
  FMudou.notify_all();
  FThread.join();  // the thread drains the queue before it stops
}

bool TSincronizacaoAdiada::Entregar(int Descritor, const std::string& Nome) {
  const std::lock_guard trava(gTravaAtiva);
  if (!gAtiva) return false;
  {
    const std::lock_guard fila(gAtiva->FTrava);
    gAtiva->FFila.push_back({Descritor, Nome});
  }
  gAtiva->FMudou.notify_all();
  return true;
}

void TSincronizacaoAdiada::Concluir() {
  std::unique_lock trava(FTrava);
  FMudou.wait(trava, [this] { return FFila.empty() && !FSincronizando; });
  if (!FFalhou) return;
  FFalhou = false;
  throw FErro;
}

void TSincronizacaoAdiada::ConcluirAtiva() {
  TSincronizacaoAdiada* ativa = nullptr;
  {
    const std::lock_guard trava(gTravaAtiva);
    ativa = gAtiva;
  }
  // The one alive is the caller's own (made around the run that calls this), so it outlives the call.
  if (ativa) ativa->Concluir();
}

void TSincronizacaoAdiada::Trabalhar() {
  std::unique_lock trava(FTrava);
  for (;;) {
    FMudou.wait(trava, [this] { return FParar || !FFila.empty(); });
    if (FFila.empty()) return;  // stopping, and nothing left
    TPendente p = std::move(FFila.front());
    FFila.pop_front();
    FSincronizando = true;
    trava.unlock();
    int erro = ::fsync(p.Descritor) != 0 ? errno : 0;
    if (::close(p.Descritor) != 0 && erro == 0) erro = errno;
    if (erro != 0) ::unlink(p.Nome.c_str());  // not known to be whole on disk
    trava.lock();
    FSincronizando = false;
    if (erro != 0 && !FFalhou) {
      FErro = std::system_error(erro, std::system_category(), "Erro ao salvar. " + p.Nome);
      FFalhou = true;
    }
    FMudou.notify_all();
  }
}

}  // namespace quorel
