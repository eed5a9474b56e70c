// The text helpers of the back-end base that put a signature template into a document and tidy
// the document a signing engine returns.
#include "security/TDFeSSLClass.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"
#include "xml/TextoXml.h"

namespace quorel {

namespace {

constexpr std::string_view kX509Inicio = "<X509Certificate>";
constexpr std::string_view kX509Fim = "</X509Certificate>";
constexpr std::string_view kX509Vazio = "<X509Certificate/>";
constexpr std::size_t kNada = std::string_view::npos;

// From the last `inicio` up to the first `fim` after it, every blank goes; without either marker
// the text stays as it is.
void RemoverEspacosEntre(std::string& s, std::string_view inicio, std::string_view fim) {
  const std::size_t i = s.rfind(inicio);
  if (i == kNada) return;
  const std::size_t f = s.find(fim, i);
  if (f == kNada) return;
  std::string meio = s.substr(i, f - i);
  std::erase(meio, ' ');
  s.replace(i, f - i, meio);
}

}  // namespace

std::string TDFeSSLClass::InserirElementoSignature(std::string_view ConteudoXML, bool IncluirX509,
                                                   std::string_view docElement,
                                                   std::string_view IdSignature) {
  std::string URI;
  const std::size_t sexto = CaracteresIniciais(ConteudoXML, 5).size();
  if (const std::size_t id = ConteudoXML.find("Id=", sexto); id != kNada) {
    const std::size_t abre = ConteudoXML.find('"', id + 3);
    if (abre == kNada) throw EZeltDFeException("Não encontrei inicio do URI: aspas inicial");
    const std::size_t fecha = ConteudoXML.find('"', abre + 1);
    if (fecha == kNada) throw EZeltDFeException("Não encontrei inicio do URI: aspas final");
    URI = ConteudoXML.substr(abre + 1, fecha - abre - 1);
  }

  const std::string Fim = "</" + std::string(docElement) + ">";
  const std::size_t k = ConteudoXML.rfind(Fim);
  if (k == kNada) throw EZeltDFeException("Não encontrei final do elemento: " + Fim);
  return std::string(ConteudoXML.substr(0, k)) + MontarElementoSignature(URI, IncluirX509, IdSignature) + Fim;
}

std::string TDFeSSLClass::NormalizarXMLAssinado(std::string_view ConteudoXML,
                                                std::string_view CertificadoDER) {
  std::string s(ConteudoXML);
  // A declaration that is not UTF-8 is dropped: the text is UTF-8 whatever it said.
  if (!XmlDeclaraUTF8(s) && s.starts_with("<?xml")) {
    const std::size_t fim = s.find("?>");
    if (fim != kNada) s.erase(0, fim + 2);
  }
  std::erase(s, '\n');
  std::erase(s, '\r');

  if (const std::size_t p = s.rfind("<SignatureValue>"); p != kNada) {
    std::size_t a = s.find(kX509Inicio, p);  // characters before the first certificate element
    if (CertificadoDER.empty()) {
      if (a != kNada) s = s.substr(0, a) + s.substr(s.rfind(kX509Inicio));
    } else {
      std::size_t e = kNada;  // one past the end of what is replaced
      if (a != kNada) {
        if (const std::size_t f = s.rfind(kX509Fim); f != kNada) e = f + kX509Fim.size();
      } else {
        a = s.find(kX509Vazio, p);
        if (a != kNada) e = a + kX509Vazio.size();
      }
      if (a != kNada && e != kNada && e > a) {
        s = s.substr(0, a) + std::string(kX509Inicio) + std::string(CertificadoDER) + std::string(kX509Fim) +
            s.substr(e);
      }
    }
  }

  RemoverEspacosEntre(s, "<SignatureValue>", "</KeyInfo>");
  return s;
}

}  // namespace quorel
