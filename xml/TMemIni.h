#pragma once
// In-memory INI table: case-insensitive sections and keys, keys kept in file order,
// key = text before the first "=", ";" comments, CR LF or LF line ends.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorel {

class TMemIni {
 public:
  TMemIni() = default;
  explicit TMemIni(std::string nomeArquivo) : FNomeArquivo(std::move(nomeArquivo)) {}

  const std::string& NomeArquivo() const { return FNomeArquivo; }

  // Replaces the whole table with the parsed text (duplicate keys keep the first; junk lines are ignored).
  void Carregar(std::string_view texto);
  void Limpar();

  bool SecaoExiste(std::string_view secao) const;
  bool ValorExiste(std::string_view secao, std::string_view chave) const;
  std::string LerString(std::string_view secao, std::string_view chave, std::string_view padrao = {}) const;
  // Keys of the section in file order (empty when the section is missing).
  std::vector<std::string> LerChaves(std::string_view secao) const;
  std::vector<std::string> LerSecoes() const;
  void EscreverString(std::string_view secao, std::string_view chave, std::string_view valor);
  // The table as INI text.
  std::string Texto() const;

 private:
  // ASCII case folding: the tables are 7-bit text, and folding bytes keeps any other input harmless.
  struct HashSemCaixa {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept;
  };
  struct IgualSemCaixa {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
  };
  using Indice = std::unordered_map<std::string, std::size_t, HashSemCaixa, IgualSemCaixa>;

  struct Par {
    std::string chave, valor;
  };
  struct Secao {
    std::string nome;
    std::vector<Par> pares;
    Indice indice;  // key -> position in pares
  };
  const Secao* Achar(std::string_view secao) const;
  Secao& AcharOuCriar(std::string_view secao);
  // Adds the pair unless the key exists; returns the pair holding the key.
  static Par& Acrescentar(Secao& s, std::string_view chave, std::string_view valor);

  std::string FNomeArquivo;
  std::vector<Secao> FSecoes;
  Indice FIndice;  // section name -> position in FSecoes
};

}  // namespace quorel
