// The one holder of a clear password or PIN: every buffer it gives back is wiped first (seen through an
// allocator that keeps what it is handed back), a move leaves nothing behind in the moved-from holder,
// and a std::string handed over is wiped too.
#include "security/TextoSecreto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorel {
namespace {

// The buffers given back, as they were when given back.
std::vector<std::string> gDevolvidos;
int gVivos = 0;

template <class T>
struct TAlocadorEspiao {
  using value_type = T;
  TAlocadorEspiao() = default;
  template <class U>
  explicit TAlocadorEspiao(const TAlocadorEspiao<U>&) {}
  T* allocate(std::size_t n) {
    ++gVivos;
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    gDevolvidos.emplace_back(reinterpret_cast<const char*>(p), n * sizeof(T));
    --gVivos;
    std::allocator<T>().deallocate(p, n);
  }
};
using TEspiado = TTextoSecretoBasico<TAlocadorEspiao<char>>;

bool Zerado(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == '\0'; });
}

class TextoSecreto : public ::testing::Test {
 protected:
  void SetUp() override { gDevolvidos.clear(), gVivos = 0; }
  void TearDown() override {
    EXPECT_EQ(gVivos, 0) << "a buffer was never given back";
    for (const std::string& b : gDevolvidos) EXPECT_TRUE(Zerado(b)) << "given back unwiped: " << b;
  }
};

TEST_F(TextoSecreto, DestructionWipes) {
  { const TEspiado s("senha-de-teste-bem-longa"); }
  EXPECT_EQ(gDevolvidos.size(), 1u);
}

TEST_F(TextoSecreto, AMoveHandsTheOneBufferOverAndLeavesNothingInTheMovedFrom) {
  {
    TEspiado a("1234");
    TEspiado b(std::move(a));
    EXPECT_TRUE(a.Vazio());
    EXPECT_EQ(a.Texto(), "");
    EXPECT_STREQ(a.CStr(), "");
    EXPECT_TRUE(b == "1234");
    EXPECT_EQ(gVivos, 1) << "the move made a copy";

    TEspiado c("outra senha");
    c = std::move(b);  // the one c held goes, wiped
    EXPECT_EQ(gDevolvidos.size(), 1u);
    EXPECT_TRUE(b.Vazio());
    EXPECT_TRUE(c == "1234");
  }
  EXPECT_EQ(gDevolvidos.size(), 2u);
}

TEST_F(TextoSecreto, GrowingClearingAndCopyingWipeWhatTheyLeave) {
  TEspiado s("1234");
  s.Acrescentar(std::string(100, '9'));  // a bigger buffer: the first is given back, wiped
  EXPECT_EQ(gDevolvidos.size(), 1u);
  EXPECT_EQ(s.Tamanho(), 104u);
  {
    const TEspiado copia = s.Copia();
    EXPECT_TRUE(copia == s.Texto());
  }
  EXPECT_EQ(gDevolvidos.size(), 2u);
  EXPECT_EQ(s.Texto().substr(0, 4), "1234") << "the copy's end left the original alone";
  s.Limpar();
  EXPECT_TRUE(s.Vazio());
  EXPECT_EQ(gDevolvidos.size(), 3u);

  TEspiado r;
  r.Reservar(64);
  for (char c : std::string("digitada")) r.Acrescentar(c);  // typed a key at a time: never moved
  EXPECT_EQ(gDevolvidos.size(), 3u);
  r.TirarFinal('a');
  EXPECT_TRUE(r == "digitad");
}

TEST_F(TextoSecreto, AStdStringHandedOverIsWiped) {
  for (const std::size_t n : {std::size_t{5}, std::size_t{200}}) {  // in the string itself, and on the heap
    std::string s(n, 'x');
    const char* bytes = s.data();
    const TTextoSecreto t(std::move(s));
    EXPECT_TRUE(t == std::string(n, 'x'));
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(Zerado(std::string(bytes, n))) << n << " bytes";
  }
}

TEST_F(TextoSecreto, ComparesWholeTexts) {
  const TTextoSecreto s("abc");
  EXPECT_TRUE(s == "abc");
  EXPECT_FALSE(s == "abd");
  EXPECT_FALSE(s == "ab");
  EXPECT_FALSE(s == "abcd");
  EXPECT_TRUE(TTextoSecreto() == "");
}

}  // namespace
}  // namespace quorel
