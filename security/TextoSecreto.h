#pragma once
// A clear password or PIN, held for as long as one operation needs it. Its bytes live in one buffer
// of its own, wiped (OPENSSL_cleanse) when the holder dies, takes another value, grows or is
// cleared; a move hands the buffer over, so the moved-from holder is left empty with nothing to leak.
// Never copied but on purpose (Copia) and never printed. A password kept for longer lives scrambled
// (security/SenhaEmbaralhada.h).

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quorel {

// Wipes n bytes at p; the compiler cannot drop it. Never raises.
void ApagarBytes(void* p, std::size_t n) noexcept;
// Wipes the bytes of a std::string that held a secret at an edge (a file, a toolkit's text) and
// empties it. Never raises.
void ApagarSegredo(std::string& s) noexcept;
// Whether a and b hold the same bytes, in a time that does not depend on where they differ. Never
// raises.
bool IguaisSemAtalho(std::string_view a, std::string_view b) noexcept;

// The allocator is a parameter only so a test can see the buffers as they are given back.
template <class TAlocador>
class TTextoSecretoBasico {
 public:
  TTextoSecretoBasico() noexcept = default;
  explicit TTextoSecretoBasico(std::string_view s) { Acrescentar(s); }
  explicit TTextoSecretoBasico(const char* s) : TTextoSecretoBasico(std::string_view(s)) {}
  // Copies the text, then wipes the given one.
  explicit TTextoSecretoBasico(std::string&& s) : TTextoSecretoBasico(std::string_view(s)) {
    ApagarSegredo(s);
  }
  ~TTextoSecretoBasico() { Limpar(); }
  TTextoSecretoBasico(TTextoSecretoBasico&& o) noexcept
      : FDados(std::exchange(o.FDados, nullptr)),
        FTamanho(std::exchange(o.FTamanho, 0)),
        FCapacidade(std::exchange(o.FCapacidade, 0)) {}
  TTextoSecretoBasico& operator=(TTextoSecretoBasico&& o) noexcept {
    if (this != &o) {
      Limpar();
      FDados = std::exchange(o.FDados, nullptr);
      FTamanho = std::exchange(o.FTamanho, 0);
      FCapacidade = std::exchange(o.FCapacidade, 0);
    }
    return *this;
  }
  TTextoSecretoBasico(const TTextoSecretoBasico&) = delete;
  TTextoSecretoBasico& operator=(const TTextoSecretoBasico&) = delete;

  // A second holder of the same secret, for one that must outlive this one.
  TTextoSecretoBasico Copia() const { return TTextoSecretoBasico(Texto()); }

  std::string_view Texto() const noexcept { return {CStr(), FTamanho}; }
  // Ends with a NUL, for C interfaces; "" when empty.
  const char* CStr() const noexcept { return FDados ? FDados : ""; }
  std::size_t Tamanho() const noexcept { return FTamanho; }
  bool Vazio() const noexcept { return FTamanho == 0; }

  // Room for n bytes in all, so that appending up to them leaves no copy behind.
  void Reservar(std::size_t n) {
    if (n > FCapacidade) Realocar(n);
  }
  void Acrescentar(std::string_view s) {
    if (s.empty()) return;
    if (FTamanho + s.size() > FCapacidade) Realocar(std::max(FTamanho + s.size(), 2 * FCapacidade));
    std::memcpy(FDados + FTamanho, s.data(), s.size());
    FTamanho += s.size();
    FDados[FTamanho] = '\0';
  }
  void Acrescentar(char c) { Acrescentar(std::string_view(&c, 1)); }
  // Drops the last byte when it is c (a line end read with the rest).
  void TirarFinal(char c) noexcept {
    if (FTamanho > 0 && FDados[FTamanho - 1] == c) FDados[--FTamanho] = '\0';
  }
  void Limpar() noexcept {
    if (!FDados) return;
    ApagarBytes(FDados, FCapacidade + 1);
    TAlocador().deallocate(FDados, FCapacidade + 1);
    FDados = nullptr;
    FTamanho = FCapacidade = 0;
  }

  bool operator==(std::string_view s) const noexcept { return IguaisSemAtalho(Texto(), s); }

 private:
  // A new buffer; the old one is wiped before it is given back.
  void Realocar(std::size_t capacidade) {
    char* novo = TAlocador().allocate(capacidade + 1);
    if (FTamanho) std::memcpy(novo, FDados, FTamanho);
    novo[FTamanho] = '\0';
    const std::size_t tamanho = FTamanho;
    Limpar();
    FDados = novo;
    FTamanho = tamanho;
    FCapacidade = capacidade;
  }

  char* FDados = nullptr;
  std::size_t FTamanho = 0;
  std::size_t FCapacidade = 0;
};

using TTextoSecreto = TTextoSecretoBasico<std::allocator<char>>;

}  // namespace quorel
