/*
 * Parses INI text into an ordered list of sections, each holding an ordered list of key/value
 * pairs, with a case-folding hash index beside each list so lookups ignore ASCII letter case while
 * Texto writes names back in first-seen order. The indices store vector positions rather than
 * pointers, so they stay valid when a vector grows, and Limpar clears the list and its index
 * together to keep them matched. Loading and writing share the same find-then-append steps, so a
 * name already present is reused rather than duplicated.
 */
#include "xml/TMemIni.h"

namespace quorel {

namespace {

// Folds only 'A' to 'Z'; bytes 0x80 and above pass unchanged, so non-ASCII letters in different
// cases stay distinct keys.
constexpr unsigned char Dobrar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// All-blank or empty input gives an empty view; the result points into s, so it must not outlive
// the text it came from.
std::string_view AparaBrancos(std::string_view s) {
  constexpr std::string_view kBrancos = " \t\r\n\f\v";
  const auto ini = s.find_first_not_of(kBrancos);
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(kBrancos);
  return s.substr(ini, fim - ini + 1);
}

}  // namespace

// Must fold exactly as IgualSemCaixa does, so "Chave" and "CHAVE" hash to the same bucket;
// otherwise the map could miss keys it compares as equal.
std::size_t TMemIni::HashSemCaixa::operator()(std::string_view s) const noexcept {
  // FNV-1a over the folded bytes.
  std::size_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= Dobrar(c);
    h *= 1099511628211ull;
  }
  return h;
}

bool TMemIni::IgualSemCaixa::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Dobrar(a[i]) != Dobrar(b[i])) return false;
  return true;
}

void TMemIni::Limpar() {
  FSecoes.clear();
  FIndice.clear();
}

void TMemIni::Carregar(std::string_view texto) {
  Limpar();
  // Skipping the UTF-8 byte-order mark lets a first line such as "[Secao]" still start with '['.
  if (texto.starts_with("\xEF\xBB\xBF")) texto.remove_prefix(3);

  Secao* atual = nullptr;  // key lines before the first section belong nowhere
  while (!texto.empty()) {
    const auto fimLinha = texto.find('\n');
    const auto linha = AparaBrancos(texto.substr(0, fimLinha));
    // A last line without '\n' consumes the rest and ends the loop; a CR before the LF is removed
    // by AparaBrancos.
    texto.remove_prefix(fimLinha == std::string_view::npos ? texto.size() : fimLinha + 1);

    if (linha.empty() || linha.front() == ';') continue;
    if (linha.front() == '[') {
      // A line like "[abc" without the closing bracket is skipped and leaves the current section
      // unchanged.
      if (linha.back() != ']' || linha.size() < 2) continue;  // junk
      const auto nome = AparaBrancos(linha.substr(1, linha.size() - 2));
      atual = &AcharOuCriar(nome);  // a repeated section adds to the first one
      continue;
    }
    const auto igual = linha.find('=');
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c"; lines with no '=' or
    // before any section are dropped.
    if (igual == std::string_view::npos || atual == nullptr) continue;
    const auto chave = AparaBrancos(linha.substr(0, igual));
    if (chave.empty()) continue;
    Acrescentar(*atual, chave, AparaBrancos(linha.substr(igual + 1)));
  }
}

const TMemIni::Secao* TMemIni::Achar(std::string_view secao) const {
  const auto it = FIndice.find(secao);
  return it == FIndice.end() ? nullptr : &FSecoes[it->second];
}

TMemIni::Secao& TMemIni::AcharOuCriar(std::string_view secao) {
  if (const auto it = FIndice.find(secao); it != FIndice.end()) return FSecoes[it->second];
  // The new position is the current size, recorded before emplace_back makes it valid.
  FIndice.emplace(std::string(secao), FSecoes.size());
  return FSecoes.emplace_back(Secao{std::string(secao), {}, {}});
}

TMemIni::Par& TMemIni::Acrescentar(Secao& s, std::string_view chave, std::string_view valor) {
  // An existing key returns its pair untouched, which is how Carregar keeps the first duplicate;
  // EscreverString then overwrites that pair's value.
  if (const auto it = s.indice.find(chave); it != s.indice.end()) return s.pares[it->second];
  s.indice.emplace(std::string(chave), s.pares.size());
  return s.pares.emplace_back(Par{std::string(chave), std::string(valor)});
}

bool TMemIni::SecaoExiste(std::string_view secao) const {
  return Achar(secao) != nullptr;
}

bool TMemIni::ValorExiste(std::string_view secao, std::string_view chave) const {
  const Secao* s = Achar(secao);
  return s != nullptr && s->indice.contains(chave);
}

std::string TMemIni::LerString(std::string_view secao, std::string_view chave,
                               std::string_view padrao) const {
  if (const Secao* s = Achar(secao)) {
    if (const auto it = s->indice.find(chave); it != s->indice.end()) return s->pares[it->second].valor;
  }
  return std::string(padrao);
}

std::vector<std::string> TMemIni::LerChaves(std::string_view secao) const {
  std::vector<std::string> chaves;
  if (const Secao* s = Achar(secao)) {
    chaves.reserve(s->pares.size());
    for (const auto& p : s->pares) chaves.push_back(p.chave);
  }
  return chaves;
}

std::vector<std::string> TMemIni::LerSecoes() const {
  std::vector<std::string> nomes;
  nomes.reserve(FSecoes.size());
  for (const auto& s : FSecoes) nomes.push_back(s.nome);
  return nomes;
}

void TMemIni::EscreverString(std::string_view secao, std::string_view chave, std::string_view valor) {
  // An existing key keeps its position and original spelling; only the value is replaced.
  Acrescentar(AcharOuCriar(secao), chave, valor).valor = std::string(valor);
}

std::string TMemIni::Texto() const {
  std::string t;
  for (const auto& s : FSecoes) {
    t += '[';
    t += s.nome;
    t += "]\r\n";
    for (const auto& p : s.pares) {
      t += p.chave;
      t += '=';
      t += p.valor;
      t += "\r\n";
    }
    // Each section ends with a blank line; an empty table gives an empty string.
    t += "\r\n";
  }
  return t;
}

}  // namespace quorel
