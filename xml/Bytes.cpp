/*
 * Converts text between UTF-8 and Windows-1252, checks and repairs UTF-8, turns bytes into hex and
 * back, writes bytes to a file and scrambles a password with a key. SequenciaUTF8 is the one
 * validator: DeUTF8, EhUTF8Valido and UTF8ParaCP1252 walk their input by the lengths it returns
 * and treat 0 as one byte that is not UTF-8. The 32-entry table serves both directions of the
 * Windows-1252 mapping.
 */
#include "xml/Bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorel {

namespace {

// Windows-1252 bytes 0x80-0x9F; the five undefined ones map to the C1 control of the same value,
// as the Windows converter does, so every byte round-trips.
constexpr char16_t kCP1252Alto[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Reads byte i as unsigned, so tests such as c >= 0x80 hold whether char is signed or not.
unsigned char Byte(std::string_view b, std::size_t i) {
  return static_cast<unsigned char>(b[i]);
}

char32_t CaractereCP1252(unsigned char c) {
  return (c >= 0x80 && c <= 0x9F) ? char32_t{kCP1252Alto[c - 0x80]} : char32_t{c};
}

// A code point below 0x80 or from 0xA0 to 0xFF is its own byte; others are searched in the table,
// so U+20AC gives 0x80 and U+4E2D gives '?'.
char ByteCP1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (unsigned i = 0; i < 32; ++i)
    if (kCP1252Alto[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

// The code point of the well-formed sequence of length n at i.
char32_t Decodificar(std::string_view b, std::size_t i, std::size_t n) {
  // kMascara[n] strips the lead byte's length marker. For E2 82 AC: 0xE2 & 0x0F = 2, (2 << 6) |
  // 0x02 = 0x82, (0x82 << 6) | 0x2C = 0x20AC.
  static constexpr unsigned char kMascara[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = Byte(b, i) & kMascara[n];
  for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (Byte(b, i + k) & 0x3F);
  return c;
}

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Owns a file descriptor.
class TArquivoPosix {
 public:
  explicit TArquivoPosix(int fd) : fd_(fd) {}
  // Closes on any exit that skipped Fechar, including a thrown error; Fechar leaves -1, so the
  // descriptor is never closed twice.
  ~TArquivoPosix() {
    if (fd_ >= 0) ::close(fd_);
  }
  TArquivoPosix(const TArquivoPosix&) = delete;
  TArquivoPosix& operator=(const TArquivoPosix&) = delete;
  int fd() const { return fd_; }
  // Closes now so that a failing close (e.g. a full disk on NFS) is reported.
  int Fechar() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

[[noreturn]] void ErroDeArquivo(const std::string& arquivo) {
  throw std::system_error(errno, std::generic_category(), "Erro ao gravar o arquivo " + arquivo);
}

}  // namespace

// Leads C2-DF start 2 bytes, E0-EF start 3 and F0-F4 start 4; C0, C1, F5-FF and continuation bytes
// give 0. Only the second byte has a narrowed range; the rest need the 10xxxxxx form. E2 82 AC
// gives 3, while ED A0 80 gives 0.
std::size_t SequenciaUTF8(std::string_view b, std::size_t i) {
  if (i >= b.size()) return 0;
  const unsigned char c = Byte(b, i);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char min2 = 0x80, max2 = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) min2 = 0xA0;  // overlong
    if (c == 0xED) max2 = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) min2 = 0x90;  // overlong
    if (c == 0xF4) max2 = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Tested before any byte past i is read, so a sequence cut short by the end of b gives 0.
  if (b.size() - i < n) return 0;
  const unsigned char c2 = Byte(b, i + 1);
  if (c2 < min2 || c2 > max2) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((Byte(b, i + k) & 0xC0) != 0x80) return 0;
  return n;
}

void AcrescentarUTF8(std::string& s, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ParaUTF8(std::string_view s) {
  return std::string(s);
}

// Valid sequences are copied and each other byte is decoded alone. So a lone 0xE9 becomes C3 A9,
// and text that is already valid UTF-8 comes out unchanged.
std::string DeUTF8(std::string_view b) {
  std::string r;
  r.reserve(b.size());
  for (std::size_t i = 0; i < b.size();) {
    const std::size_t n = SequenciaUTF8(b, i);
    if (n > 0) {
      r.append(b.substr(i, n));
      i += n;
    } else {
      AcrescentarUTF8(r, CaractereCP1252(Byte(b, i)));
      ++i;
    }
  }
  return r;
}

bool EhUTF8Valido(std::string_view b) {
  for (std::size_t i = 0; i < b.size();) {
    const std::size_t n = SequenciaUTF8(b, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Valid sequences are decoded and mapped back, so E2 82 AC gives 0x80; ASCII passes through as
// one-byte sequences.
std::string UTF8ParaCP1252(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenciaUTF8(s, i);
    if (n == 0) {  // already a single-byte character
      r += s[i++];
      continue;
    }
    r += ByteCP1252(Decodificar(s, i, n));
    i += n;
  }
  return r;
}

std::string CP1252ParaUTF8(std::string_view b) {
  std::string r;
  r.reserve(b.size());
  // Every byte is read as Windows-1252, even when the input would also be valid UTF-8.
  for (std::size_t i = 0; i < b.size(); ++i) AcrescentarUTF8(r, CaractereCP1252(Byte(b, i)));
  return r;
}

std::string HexParaBytes(std::string_view s) {
  // Trim as Aparar does (blanks and control characters), without depending on the text layer.
  while (!s.empty() && Byte(s, 0) <= ' ') s.remove_prefix(1);
  while (!s.empty() && Byte(s, s.size() - 1) <= ' ') s.remove_suffix(1);
  std::string r;
  r.reserve(s.size() / 2);
  // Reads whole pairs only, so an odd last digit is dropped ("414" gives "A"). A pair with a
  // non-hex character gives a space rather than an error.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const int alto = ValorHex(s[i]), baixo = ValorHex(s[i + 1]);
    r += (alto < 0 || baixo < 0) ? ' ' : static_cast<char>(alto * 16 + baixo);
  }
  return r;
}

std::string BytesParaHex(std::string_view b) {
  static constexpr char kDigitos[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(b.size() * 2);
  for (std::size_t i = 0; i < b.size(); ++i) {
    r += kDigitos[Byte(b, i) >> 4];
    r += kDigitos[Byte(b, i) & 0x0F];
  }
  return r;
}

void GravarBytes(const std::string& arquivo, std::string_view b, bool acrescentar, bool quebra) {
  const int modo = O_WRONLY | O_CREAT | O_CLOEXEC | (acrescentar ? O_APPEND : O_TRUNC);
  TArquivoPosix f(::open(arquivo.c_str(), modo, 0666));
  if (f.fd() < 0) ErroDeArquivo(arquivo);
  std::string dados(b);
  if (quebra) dados += "\r\n";
  std::string_view resto = dados;
  // Resumes after a partial write or EINTR; the explicit Fechar that follows makes a failing close
  // an error too.
  while (!resto.empty()) {
    const ssize_t n = ::write(f.fd(), resto.data(), resto.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ErroDeArquivo(arquivo);
    }
    resto.remove_prefix(static_cast<std::size_t>(n));
  }
  if (f.Fechar() != 0) ErroDeArquivo(arquivo);
}

// A byte equal to its key byte is kept, since XOR would zero it; all others are XORed. So a zero
// byte in the result means a zero byte in the input.
std::string EmbaralharSenha(std::string_view b, std::string_view chave) {
  std::string r(b);
  if (chave.empty()) return r;  // nothing to scramble with
  for (std::size_t i = 0; i < r.size(); ++i) {
    // The 1-based i-th byte takes key byte (i mod length), the last one when that is 0:
    // for 0-based i that is simply chave[i % length].
    const char k = chave[i % chave.size()];
    if (r[i] != k) r[i] = static_cast<char>(r[i] ^ k);
  }
  return r;
}

}  // namespace quorel
