#include "dfe/TabelaServicos.h"

#include <map>
#include <mutex>

namespace quorel {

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

}  // namespace quorel
