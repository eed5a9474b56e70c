#include "assinatura/BibliotecasXml.h"

#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <climits>
#include <mutex>
#include <utility>

#include "xml/Excecoes.h"

namespace quorel {

namespace {

// xmlsec has a single process-wide error callback; each thread keeps its own messages so that
// concurrent signatures never mix their reasons.
thread_local std::string tErrosXmlSec;

void ColetarErroXmlSec(const char* /*file*/, int /*line*/, const char* func, const char* errorObject,
                       const char* /*errorSubject*/, int reason, const char* msg) {
  std::string linha;
  if (func != nullptr) linha.append(func).append(": ");
  if (msg != nullptr && *msg != '\0') {
    linha.append(msg);
  } else {
    for (xmlSecSize i = 0; xmlSecErrorsGetMsg(i) != nullptr; ++i) {
      if (xmlSecErrorsGetCode(i) == reason) {
        linha.append(xmlSecErrorsGetMsg(i));
        break;
      }
    }
  }
  if (errorObject != nullptr) linha.append(" (").append(errorObject).append(")");
  if (tErrosXmlSec.find(linha) != std::string::npos) return;
  if (!tErrosXmlSec.empty()) tErrosXmlSec.append("\n");
  tErrosXmlSec.append(linha);
}

void Iniciar() {
  xmlInitParser();
  LIBXML_TEST_VERSION
  // Nothing this program parses may make libxml2 reach the network: schemas and documents come
  // from local files and callers.
  xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);

  if (xmlSecInit() < 0) throw EZeltDFeException("Erro ao iniciar a biblioteca xmlsec");
  if (xmlSecCheckVersion() != 1) throw EZeltDFeException("Versão incompatível da biblioteca xmlsec");
  if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
    throw EZeltDFeException("Erro ao iniciar o módulo OpenSSL da biblioteca xmlsec");
  xmlSecErrorsSetCallback(ColetarErroXmlSec);
  // Signed documents go out on one line: no line feeds between the nodes xmlsec writes and no
  // wrapping of Base64 values (0 columns is rejected by the library, hence a huge width).
  xmlSecSetDefaultLineFeed(BAD_CAST "");
  xmlSecBase64SetDefaultLineSize(1 << 30);
}

std::string Aparado(const char* s) {
  std::string_view v = s != nullptr ? s : "";
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r' || v.back() == ' ')) v.remove_suffix(1);
  return std::string(v);
}

}  // namespace

void IniciarBibliotecasXml() {
  // xmlsec's start registers its transforms and key data in process-wide tables; it must run once,
  // before any thread signs or verifies. A failed start throws and is retried on the next call.
  static std::once_flag iniciado;
  std::call_once(iniciado, Iniciar);
}

void TErrosXml::Adicionar(const xmlError& erro) {
  std::string msg = Aparado(erro.message);
  if (msg.empty()) msg = "Erro de XML " + std::to_string(erro.code);
  if (erro.line > 0) msg = "Linha " + std::to_string(erro.line) + ": " + msg;
  FLinhas.push_back(std::move(msg));
}

void TErrosXml::Adicionar(std::string mensagem) {
  FLinhas.push_back(std::move(mensagem));
}

std::string TErrosXml::Texto() const {
  std::string s;
  for (const std::string& linha : FLinhas) {
    if (!s.empty()) s += '\n';
    s += linha;
  }
  return s;
}

void TErrosXml::Coletar(void* ctx, xmlErrorPtr erro) {
  if (ctx != nullptr && erro != nullptr) static_cast<TErrosXml*>(ctx)->Adicionar(*erro);
}

TCapturaErrosXml::TCapturaErrosXml(TErrosXml& erros)
    : FContextoAnterior(xmlStructuredErrorContext), FFuncaoAnterior(xmlStructuredError) {
  xmlSetStructuredErrorFunc(&erros, TErrosXml::Coletar);
}

TCapturaErrosXml::~TCapturaErrosXml() {
  xmlSetStructuredErrorFunc(FContextoAnterior, FFuncaoAnterior);
}

UniqueXmlDoc LerDocumentoXml(std::string_view conteudo, TErrosXml& erros) {
  IniciarBibliotecasXml();
  if (conteudo.size() > static_cast<std::size_t>(INT_MAX))
    throw EZeltDFeException("Documento XML grande demais");
  TCapturaErrosXml captura(erros);
  // Never XML_PARSE_NOENT (entity expansion) nor DTD loading: the text may come from anyone.
  constexpr int kOpcoes = XML_PARSE_NONET | XML_PARSE_BIG_LINES;
  UniqueXmlDoc doc(
      xmlReadMemory(conteudo.data(), static_cast<int>(conteudo.size()), nullptr, "UTF-8", kOpcoes));
  if (!doc && erros.Vazio()) erros.Adicionar("XML mal formado");
  return doc;
}

std::string GravarDocumentoXml(xmlDoc* doc, bool comDeclaracao) {
  UniqueC<xmlBuffer, xmlBufferFree> buffer(xmlBufferCreate());
  if (!buffer) throw std::bad_alloc();
  const int opcoes = XML_SAVE_AS_XML | (comDeclaracao ? 0 : XML_SAVE_NO_DECL);
  xmlSaveCtxtPtr salvar = xmlSaveToBuffer(buffer.get(), "UTF-8", opcoes);
  if (salvar == nullptr) throw EZeltDFeException("Erro ao gravar o documento XML");
  const long r = xmlSaveDoc(salvar, doc);
  if (xmlSaveClose(salvar) < 0 || r < 0) throw EZeltDFeException("Erro ao gravar o documento XML");

  std::string s(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                static_cast<std::size_t>(xmlBufferLength(buffer.get())));
  // The serialiser ends the declaration and the document with a line feed of its own.
  if (!s.empty() && s.back() == '\n') s.pop_back();
  if (comDeclaracao) {
    const std::size_t fim = s.find("?>\n");
    if (fim != std::string::npos) s.erase(fim + 2, 1);
  }
  return s;
}

bool TemDeclaracaoXml(std::string_view conteudo) {
  if (conteudo.starts_with("\xEF\xBB\xBF")) conteudo.remove_prefix(3);
  while (!conteudo.empty() && (conteudo.front() == ' ' || conteudo.front() == '\t' ||
                               conteudo.front() == '\r' || conteudo.front() == '\n'))
    conteudo.remove_prefix(1);
  return conteudo.starts_with("<?xml") && conteudo.size() > 5 &&
         (conteudo[5] == ' ' || conteudo[5] == '\t' || conteudo[5] == '\r' || conteudo[5] == '\n' ||
          conteudo[5] == '?');
}

std::string ErrosXmlSec() {
  return std::exchange(tErrosXmlSec, {});
}

}  // namespace quorel
