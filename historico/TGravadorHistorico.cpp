#include "historico/TGravadorHistorico.h"

namespace quorel::historico {

TGravadorHistorico::TGravadorHistorico(std::filesystem::path Arquivo, TOnAviso OnAviso)
    : FArquivo(std::move(Arquivo)), FOnAviso(std::move(OnAviso)) {}

TGravadorHistorico::~TGravadorHistorico() = default;

bool TGravadorHistorico::Registrar(const std::vector<TRegistroHistorico>& Registros) noexcept {
  if (!Ligado() || Registros.empty()) return Ligado();
  try {
    if (!FHistorico) FHistorico = std::make_unique<THistorico>(FArquivo);
    FHistorico->Gravar(Registros);
    if (FFalhando) Avisar(false, "Histórico: gravação retomada em " + FArquivo.string());
    return true;
  } catch (const std::exception& e) {
    FHistorico.reset();  // a damaged or replaced file is opened afresh next time
    Avisar(true, std::string(e.what()) + " (a verificação continua sem histórico)");
  } catch (...) {
    FHistorico.reset();
    Avisar(true, "Histórico: erro desconhecido (a verificação continua sem histórico)");
  }
  return false;
}

void TGravadorHistorico::Avisar(bool Falhando, const std::string& m) noexcept {
  if (FFalhando == Falhando) return;
  FFalhando = Falhando;
  try {
    if (FOnAviso) FOnAviso(m);
  } catch (...) {
    // A warning that cannot be shown must not fail the check either.
  }
}

}  // namespace quorel::historico
