/*
 * Holds CA certificates as DER bytes, each tagged with the OpenSSL hash of its subject, so a
 * lookup by subject parses only the certificates whose hash matches. A PEM text is decoded block
 * by block into one contiguous byte string, and each item records its offset and length there. A
 * build-time index is instead viewed in place, and Der reads from whichever backing bytes the
 * collection has. A lookup hashes the wanted name, parses the items with that hash, and keeps
 * those whose subject compares equal. The hashed-folder source follows the same hash to file names
 * and reuses the PEM collection for each file.
 */
#include "security/ColecaoCertificados.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <array>
#include <climits>
#include <cstdio>
#include <system_error>

#include "security/ErroOpenSSL.h"
#include "xml/ArquivoLimitado.h"
#include "xml/Excecoes.h"

namespace quorel {

namespace {

// One DER header at `p` (definite length, within `fim`): on success `p` is at the content and
// `tamanho` its length.
bool Cabecalho(const unsigned char*& p, const unsigned char* fim, long& tamanho) {
  // Only a constructed universal SEQUENCE passes, which both the Certificate and its
  // tbsCertificate are; ASN1_get_object has already moved p past the header.
  int tag = 0, classe = 0;
  const int r = ASN1_get_object(&p, &tamanho, &tag, &classe, fim - p);
  // 0x80: malformed or beyond the buffer; 0x01: indefinite length, which DER forbids.
  return !(r & 0x80) && !(r & 0x01) && (r & V_ASN1_CONSTRUCTED) && classe == V_ASN1_UNIVERSAL &&
         tag == V_ASN1_SEQUENCE;
}

// Skips one whole element of any tag.
bool Pular(const unsigned char*& p, const unsigned char* fim) {
  // Unlike Cabecalho, any tag or class is accepted; ASN1_get_object flags 0x80 when the content
  // would run past fim, so the jump below stays inside the buffer.
  long tamanho = 0;
  int tag = 0, classe = 0;
  const int r = ASN1_get_object(&p, &tamanho, &tag, &classe, fim - p);
  if ((r & 0x80) || (r & 0x01)) return false;
  p += tamanho;
  return true;
}

// Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version OPTIONAL, serialNumber,
// signature, issuer, validity, subject, ... }, ... }: the subject, decoded alone.
UniqueC<X509_NAME, X509_NAME_free> SujeitoDoDer(std::string_view der) {
  // ASN1_get_object takes lengths as long, so input longer than LONG_MAX is refused before the
  // cast.
  if (der.size() > LONG_MAX) return nullptr;
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* fim = p + der.size();
  long tamanho = 0;
  // The outer SEQUENCE must end exactly where the input ends: trailing bytes make the certificate
  // unreadable.
  if (!Cabecalho(p, fim, tamanho) || p + tamanho != fim) return nullptr;
  if (!Cabecalho(p, fim, tamanho)) return nullptr;
  // Every later skip is bounded by fimTbs, so no field read strays out of the tbsCertificate into
  // the signature.
  const unsigned char* fimTbs = p + tamanho;
  // An explicit version is a context-specific [0].
  if (p < fimTbs && (*p & 0xC0) == 0x80 && !Pular(p, fimTbs)) return nullptr;
  for (int i = 0; i < 4; ++i)  // serial, signature algorithm, issuer, validity
    if (!Pular(p, fimTbs)) return nullptr;
  // The subject must still remain after the four skipped fields, or the tbsCertificate is too
  // short.
  if (p >= fimTbs) return nullptr;
  // Only the subject is decoded, so a certificate with a damaged key or damaged extensions is
  // still indexed; a failed decode returns null and leaves errors in OpenSSL's queue.
  return UniqueC<X509_NAME, X509_NAME_free>(d2i_X509_NAME(nullptr, &p, fimTbs - p));
}

// Markers stored beside the sextet values 0 to 63: blanks are skipped, '=' is padding, and
// anything else rejects the text.
constexpr std::int8_t kInvalido = -1, kBranco = -2, kPreenchimento = -3;

// Built at compile time: every byte starts invalid, then the 64 alphabet characters get their
// sextet values.
constexpr std::array<std::int8_t, 256> TabelaBase64() {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = kInvalido;
  const char* alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::int8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(alfabeto[i])] = i;
  for (unsigned char c : {' ', '\t', '\r', '\n'}) t[c] = kBranco;
  t['='] = kPreenchimento;
  return t;
}

// A PEM body (base64 with line breaks) appended to `saida` as bytes, in one pass.
bool DecodificarBase64(std::string_view texto, std::string& saida) {
  static constexpr std::array<std::int8_t, 256> kTabela = TabelaBase64();
  // acumulado gathers four sextets (24 bits) per group; preenchimento counts the '=' signs and is
  // never reset.
  std::uint32_t acumulado = 0;
  int sextetos = 0, preenchimento = 0;
  for (const char ch : texto) {
    const std::int8_t v = kTabela[static_cast<unsigned char>(ch)];
    if (v == kBranco) continue;
    if (v == kInvalido) return false;
    // A pad adds a zero sextet so the group still fills 24 bits.
    if (v == kPreenchimento) {
      ++preenchimento;
      acumulado <<= 6;
    } else {
      if (preenchimento) return false;  // data after the padding
      acumulado = (acumulado << 6) | static_cast<std::uint32_t>(v);
    }
    if (++sextetos < 4) continue;
    // Three or four '=' in one group would leave less than one byte, which base64 never encodes.
    if (preenchimento > 2) return false;
    const char bytes[3] = {static_cast<char>(acumulado >> 16), static_cast<char>(acumulado >> 8),
                           static_cast<char>(acumulado)};
    // Example: "TWE=" gives 19, 22, 4 and a pad, so acumulado is 0x4D6100 and only 3 - 1 = 2
    // bytes, "Ma", are appended.
    saida.append(bytes, static_cast<std::size_t>(3 - preenchimento));
    acumulado = 0;
    sextetos = 0;
  }
  // A trailing partial group, such as three sextets without '=', fails; bytes already appended
  // stay in saida.
  return sextetos == 0;
}

// Little-endian, as the index stores it: bytes 01 02 00 00 read as 0x0201 = 513.
std::uint32_t LerU32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// The certificates of `der` whose subject is `nome`, parsed.
void Conferir(std::string_view der, const X509_NAME* nome, std::vector<UniqueX509>& achados) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  // A certificate that fails to parse yields null and is skipped. Equal hashes do not prove equal
  // names, so the subject is compared in full.
  UniqueX509 c(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  if (c && X509_NAME_cmp(X509_get_subject_name(c.get()), nome) == 0) achados.push_back(std::move(c));
}

}  // namespace

// The hash uses the default library context and properties. 0 doubles as the failure value, so the
// constructor rejects a zero hash as unreadable.
std::uint32_t HashSujeito(const X509_NAME* nome) {
  int ok = 0;
  const unsigned long h = X509_NAME_hash_ex(nome, nullptr, nullptr, &ok);
  return ok ? static_cast<std::uint32_t>(h) : 0;
}

TColecaoCertificados::TColecaoCertificados(std::string_view pem, std::string_view origem) {
  const auto ilegivel = [&origem](const std::string& motivo) {
    return EZeltDFeException("Certificados ilegíveis em " + std::string(origem) + ": " + motivo);
  };
  constexpr std::string_view kInicio = "-----BEGIN ", kFim = "-----END ", kTracos = "-----";
  std::size_t pos = 0;
  for (;;) {
    // Each pass finds a BEGIN, the dashes that close its label, and the first END after them. For
    // "-----BEGIN CERTIFICATE-----…-----END CERTIFICATE-----", rotulo is "CERTIFICATE" and corpo
    // is the base64 in between.
    const std::size_t inicio = pem.find(kInicio, pos);
    if (inicio == std::string_view::npos) break;
    const std::size_t fimRotulo = pem.find(kTracos, inicio + kInicio.size());
    // A label with no closing dashes is reported like a block with no END.
    const std::size_t fim = fimRotulo == std::string_view::npos ? fimRotulo : pem.find(kFim, fimRotulo);
    if (fim == std::string_view::npos) throw ilegivel("bloco PEM sem fim");
    const std::string_view rotulo = pem.substr(inicio + kInicio.size(), fimRotulo - inicio - kInicio.size());
    const std::string_view corpo = pem.substr(fimRotulo + kTracos.size(), fim - fimRotulo - kTracos.size());
    // Resuming just past "-----END " means the END line's own label is passed over by the next
    // BEGIN search.
    pos = fim + kFim.size();
    // Other blocks (keys, parameters, trusted-certificate forms) are not anchors.
    if (rotulo != PEM_STRING_X509 && rotulo != PEM_STRING_X509_OLD) continue;
    // Only accepted certificate blocks are counted, so skipped key blocks do not shift the number
    // in messages.
    const std::string numero = "certificado " + std::to_string(FItens.size() + 1);
    TItem item;
    // Each certificate's DER is appended to the shared FDer; Inicio and Tamanho locate it there.
    item.Inicio = FDer.size();
    if (!DecodificarBase64(corpo, FDer)) throw ilegivel(numero + ": base64 inválido");
    item.Tamanho = FDer.size() - item.Inicio;
    const auto sujeito = SujeitoDoDer(std::string_view(FDer).substr(item.Inicio, item.Tamanho));
    // A null subject or a hash of 0 counts as damage; the queue is cleared so the failed decode's
    // errors do not reach later OpenSSL calls.
    if (!sujeito || !(item.Hash = HashSujeito(sujeito.get()))) {
      ERR_clear_error();
      throw ilegivel(numero + " danificado");
    }
    FItens.push_back(item);
  }
  // Text holding only other blocks, or no PEM at all, is an error rather than an empty store.
  if (FItens.empty()) throw ilegivel("nenhum certificado PEM");
}

// The index bytes are viewed, not copied, and a non-empty FIndice is what makes Der read from
// them. An empty index gives an empty collection without raising.
TColecaoCertificados TColecaoCertificados::DeIndice(std::string_view indice, std::string_view origem) {
  TColecaoCertificados c;
  c.FIndice = indice;
  const auto* base = reinterpret_cast<const unsigned char*>(indice.data());
  std::size_t pos = 0;
  while (pos < indice.size()) {
    // The check is written as subtractions so a huge length field cannot overflow pos. Example:
    // with 10 bytes left and a length of 5, 10 - 8 = 2 < 5, so it raises.
    if (indice.size() - pos < 8 || indice.size() - pos - 8 < LerU32(base + pos + 4))
      throw EZeltDFeException("Índice de certificados danificado: " + std::string(origem));
    TItem item;
    item.Hash = LerU32(base + pos);
    item.Tamanho = LerU32(base + pos + 4);
    item.Inicio = pos + 8;
    c.FItens.push_back(item);
    pos = item.Inicio + item.Tamanho;
  }
  return c;
}

std::string_view TColecaoCertificados::Der(std::size_t i) const {
  // i must be below Quantidade(); it is not checked.
  const std::string_view bytes = FIndice.empty() ? std::string_view(FDer) : FIndice;
  return bytes.substr(FItens[i].Inicio, FItens[i].Tamanho);
}

std::vector<std::string_view> TColecaoCertificados::Todos() const {
  std::vector<std::string_view> r;
  r.reserve(FItens.size());
  for (std::size_t i = 0; i < FItens.size(); ++i) r.push_back(Der(i));
  return r;
}

std::vector<UniqueX509> TColecaoCertificados::ComSujeito(const X509_NAME* nome) const {
  std::vector<UniqueX509> achados;
  // Called amid a verification: the errors of a certificate that does not parse are not the caller's.
  ERR_set_mark();
  const std::uint32_t h = HashSujeito(nome);
  // A linear scan over all items, where only hash matches pay for a full parse.
  for (std::size_t i = 0; i < FItens.size(); ++i)
    if (FItens[i].Hash == h) Conferir(Der(i), nome, achados);
  ERR_pop_to_mark();
  return achados;
}

bool TPastaCertificados::TemIndice(const std::filesystem::path& pasta) {
  std::error_code ec;
  // An error opening or advancing the directory ends the scan with false rather than raising.
  for (std::filesystem::directory_iterator i(pasta, ec), fim; !ec && i != fim; i.increment(ec)) {
    const std::string nome = i->path().filename().string();
    unsigned hash = 0;
    int n = 0, consumidos = 0;
    // %n counts the characters consumed, so a name with text after the number, such as one ending
    // in ".pem", is rejected. The length check rules out names shorter than ten characters.
    if (nome.size() >= 10 && std::sscanf(nome.c_str(), "%8x.%d%n", &hash, &n, &consumidos) == 2 &&
        static_cast<std::size_t>(consumidos) == nome.size())
      return true;
  }
  return false;
}

std::vector<UniqueX509> TPastaCertificados::ComSujeito(const X509_NAME* nome) const {
  std::vector<UniqueX509> achados;
  const std::uint32_t h = HashSujeito(nome);
  char arquivo[32];
  // HASH.0, HASH.1, ... up to the first missing (names that share a hash take the next number).
  for (int i = 0; i < 64; ++i) {
    std::snprintf(arquivo, sizeof arquivo, "%08x.%d", static_cast<unsigned>(h), i);
    std::string texto;
    try {
      // Any exception from the read, as when the next number does not exist, ends the search.
      texto = LerArquivoLimitado((FPasta / arquivo).string(), std::size_t{1} << 20, "Certificado");
    } catch (const std::exception&) {
      break;
    }
    try {
      // Each file is parsed as its own PEM collection, named after the file, and its matches are
      // moved into the result.
      for (UniqueX509& c : TColecaoCertificados(texto, arquivo).ComSujeito(nome))
        achados.push_back(std::move(c));
    } catch (const std::exception&) {
      // A damaged file among the system's leaves the others to judge by.
    }
  }
  return achados;
}

}  // namespace quorel
