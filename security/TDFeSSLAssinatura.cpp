// The facade's signing, schema-validation and hashing services.
#include <openssl/evp.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "security/TDFeSSL.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

// The text from the first "<?" to the next "?>" inclusive; empty when there is none.
std::string Declaracao(std::string_view xml) {
  // The end is searched from i on, and f + 2 - i keeps the two characters of "?>". For example,
  // "<?xml version=\"1.0\"?><a/>" gives everything before "<a/>".
  const std::size_t i = xml.find("<?");
  if (i == std::string_view::npos) return {};
  const std::size_t f = xml.find("?>", i);
  if (f == std::string_view::npos) return {};
  return std::string(xml.substr(i, f + 2 - i));
}

// Turns the back end's raw bytes into the requested form; outBinary, and any value not listed,
// returns them unchanged.
std::string ParaSaida(const std::string& bruto, TSSLHashOutput modo) {
  switch (modo) {
    case TSSLHashOutput::outHexa: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string s;
      s.reserve(bruto.size() * 2);
      // Each byte becomes two upper-case hex digits, high nibble first: byte 0x3A gives "3A", and
      // a 20-byte digest gives 40 characters.
      for (unsigned char c : bruto) {
        s += kHex[c >> 4];
        s += kHex[c & 0x0F];
      }
      return s;
    }
    case TSSLHashOutput::outBase64: {
      // EVP_EncodeBlock writes 4 characters for each started 3-byte group plus a terminating NUL,
      // hence the extra byte. A 20-byte digest needs 4 * 7 = 28 characters and 29 bytes of room;
      // the returned count of 28 drops the NUL in the resize.
      std::string s(4 * ((bruto.size() + 2) / 3) + 1, '\0');
      const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(s.data()),
                                    reinterpret_cast<const unsigned char*>(bruto.data()),
                                    static_cast<int>(bruto.size()));
      s.resize(static_cast<std::size_t>(n));
      return Aparar(s);
    }
    case TSSLHashOutput::outBinary:
      break;
  }
  return bruto;
}

}  // namespace

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& SignatureNode,
                             const std::string& SelectionNamespaces, const std::string& IdSignature) {
  // Only a declaration the caller's text marks as UTF-8 is remembered for restoring after signing;
  // any other declaration is left to the back end.
  const std::string declaracao = XmlDeclaraUTF8(ConteudoXML) ? Declaracao(ConteudoXML) : std::string();
  // The hook works on a copy. When it changes the text, that text is returned as the result and
  // the back end is not asked to sign; an unchanged copy falls through to normal signing.
  if (FAntesDeAssinar) {
    std::string copia = ConteudoXML;
    FAntesDeAssinar(copia, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
    if (copia != ConteudoXML) return copia;
  }
  std::string assinado = FSSLClass->Assinar(ConteudoXML, docElement, infElement, SignatureNode,
                                            SelectionNamespaces, IdSignature);
  if (declaracao.empty()) return assinado;
  const std::string propria = Declaracao(assinado);
  if (propria == declaracao) return assinado;
  // The caller's UTF-8 declaration is kept in front of the signed text.
  if (!propria.empty()) {
    // The back end's own declaration is swapped in place for the caller's, at its first
    // occurrence.
    const std::size_t i = assinado.find(propria);
    assinado.replace(i, propria.size(), declaracao);
    return assinado;
  }
  // The signed text carries no declaration of its own, so the caller's one is put in front.
  return declaracao + assinado;
}

bool TDFeSSL::Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) {
  // MsgErro is emptied first so a reused string never carries an earlier message; the two checks
  // below raise before the back end is reached.
  MsgErro.clear();
  if (ArqSchema.empty()) throw EZeltDFeException("Arquivo de Schema não especificado");
  std::error_code erro;
  // The error_code overload does not throw: a missing path, a directory or a path that cannot be
  // inspected all give false and the not-found error.
  if (!std::filesystem::is_regular_file(ArqSchema, erro))
    throw EZeltDFeException("Arquivo \r\n" + ArqSchema + "\r\nNão encontrado");
  return FSSLClass->Validar(ConteudoXML, ArqSchema, MsgErro);
}

std::string TDFeSSL::CalcHash(std::string_view BinaryString, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assinar) {
  // Every CalcHash overload ends here. An empty stream, a stream already at its end or an empty
  // line list all raise "Stream vazio" before the back end is called.
  if (BinaryString.empty()) throw EZeltDFeException("Stream vazio");
  return ParaSaida(FSSLClass->CalcHash(BinaryString, Digest, Assinar), ModoSaida);
}

std::string TDFeSSL::CalcHash(std::istream& AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assinar) {
  // Only a stream whose fail or bad bit is set is refused; reading starts at the stream's current
  // position.
  if (!AStream) throw EZeltDFeException("Stream inválido");
  const std::string dados{std::istreambuf_iterator<char>(AStream), std::istreambuf_iterator<char>()};
  return CalcHash(std::string_view(dados), Digest, ModoSaida, Assinar);
}

std::string TDFeSSL::CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida, bool Assinar) {
  std::string dados;
  // For example, {"a","b"} hashes "a\r\nb\r\n". A list holding one empty line hashes "\r\n" and so
  // does not raise.
  for (const std::string& linha : AStringList) dados.append(linha).append("\r\n");
  return CalcHash(std::string_view(dados), Digest, ModoSaida, Assinar);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                                     TSSLHashOutput ModoSaida, bool Assinar) {
  // Binary mode keeps the bytes as stored, with no line-end translation, so the digest matches the
  // file's contents.
  std::ifstream arquivo(NomeArquivo, std::ios::binary);
  // A file that cannot be opened is the file system's error, with its reason.
  if (!arquivo)
    throw std::system_error(errno, std::generic_category(), "Erro ao abrir o arquivo " + NomeArquivo);
  return CalcHash(arquivo, Digest, ModoSaida, Assinar);
}

}  // namespace quorel
