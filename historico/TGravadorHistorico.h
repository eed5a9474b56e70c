#pragma once
// Keeps the history of a front end's runs without ever failing a check: a file that cannot be
// opened, is locked longer than a short wait or is damaged is reported through OnAviso (the command
// line's stderr, the window's status bar) and the run goes on; each later run tries again. Each change
// is told once: the first run that could not be kept, then the first that was kept again (a watch
// that runs for months hears of every spell of trouble, and of its end). Never raises.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "historico/THistorico.h"

namespace quorel::historico {

class TGravadorHistorico {
 public:
  using TOnAviso = std::function<void(const std::string& Mensagem)>;

  // An empty path turns the history off.
  TGravadorHistorico(std::filesystem::path Arquivo, TOnAviso OnAviso);
  ~TGravadorHistorico();
  TGravadorHistorico(const TGravadorHistorico&) = delete;
  TGravadorHistorico& operator=(const TGravadorHistorico&) = delete;

  bool Ligado() const { return !FArquivo.empty(); }
  const std::filesystem::path& Arquivo() const { return FArquivo; }

  // Appends the rows in one transaction; false (and the warning, when the last run was kept) when they
  // could not be kept.
  bool Registrar(const std::vector<TRegistroHistorico>& Registros) noexcept;

 private:
  void Avisar(bool Falhando, const std::string& m) noexcept;

  std::filesystem::path FArquivo;
  TOnAviso FOnAviso;
  std::unique_ptr<THistorico> FHistorico;
  bool FFalhando = false;  // the last run could not be kept, and that was told
};

}  // namespace quorel::historico
