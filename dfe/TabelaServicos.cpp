/*
 * Process-wide caches behind the address tables: TabelaDeServicos hands out one parsed TMemIni per
 * distinct name and text, held weakly so it dies with its last user, and TextoDeServicos keeps
 * each INI file's text until its size or write time changes. Each cache has its own mutex.
 */
#include "dfe/TabelaServicos.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "xml/TextoDeArquivo.h"

namespace quorel {

// A live hit returns the shared copy; otherwise expired entries are swept and the text parsed and
// stored under the lock, so one key is never parsed twice at once.
std::shared_ptr<const TMemIni> TabelaDeServicos(const std::string& nomeArquivo, std::string_view texto) {
  static std::mutex trava;
  static std::map<std::string, std::weak_ptr<const TMemIni>, std::less<>> tabelas;  // entries are weak

  std::string chave = nomeArquivo;
  chave += '\0';  // a name never holds one: name and text stay apart
  chave += texto;
  const std::lock_guard guarda(trava);
  if (const auto it = tabelas.find(chave); it != tabelas.end()) {
    if (auto viva = it->second.lock()) return viva;
  }
  std::erase_if(tabelas, [](const auto& e) { return e.second.expired(); });
  auto nova = std::make_shared<TMemIni>(nomeArquivo);
  nova->Carregar(texto);
  std::shared_ptr<const TMemIni> r = std::move(nova);
  tabelas[std::move(chave)] = r;
  return r;
}

std::shared_ptr<const std::string> TextoDeServicos(const std::string& arquivo) {
  struct TLido {
    std::uintmax_t Tamanho = 0;
    std::filesystem::file_time_type Momento;
    std::shared_ptr<const std::string> Texto;
  };
  static std::mutex trava;
  static std::map<std::string, TLido, std::less<>> lidos;

  std::error_code e1, e2;
  const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, e1);
  // Errors are caught so LerTextoDeArquivo reports a missing file its own way.
  const auto momento = std::filesystem::last_write_time(arquivo, e2);
  // Without a size and a time the file cannot be told unchanged: read it now (and raise as it does).
  if (e1 || e2)
    return std::make_shared<const std::string>(LerTextoDeArquivo(arquivo, "Arquivo de serviços (INI)"));
  {
    const std::lock_guard guarda(trava);
    if (const auto it = lidos.find(arquivo);
        it != lidos.end() && it->second.Tamanho == tamanho && it->second.Momento == momento)
      return it->second.Texto;
  }
  // Read outside the lock; two threads may both read, the last store wins.
  auto texto = std::make_shared<const std::string>(LerTextoDeArquivo(arquivo, "Arquivo de serviços (INI)"));
  const std::lock_guard guarda(trava);
  lidos[arquivo] = TLido{tamanho, momento, texto};
  return texto;
}

}  // namespace quorel
