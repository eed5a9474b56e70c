#pragma once
// libcurl's kit, shared by every part that talks through it (the HTTPS transport, the internet
// probe): owners of its handles, its one process-wide initialisation, and the checked setopt.

#include <curl/curl.h>

#include <optional>
#include <string>

#include "security/DonoC.h"
#include "security/FatosTransporte.h"
#include "xml/Excecoes.h"

namespace quorel {

// A libcurl call that failed. Codigo is libcurl's code; the message carries libcurl's text. A failed
// post also carries everything the transport learned about it (FatosTransporte).
class ETransporteCurl : public EZeltDFeException {
 public:
  ETransporteCurl(int codigo, const std::string& mensagem) : EZeltDFeException(mensagem), FCodigo(codigo) {}
  ETransporteCurl(const std::string& mensagem, TFatosTransporte fatos)
      : EZeltDFeException(mensagem, ComoDetalhes(fatos)), FCodigo(fatos.CodigoCurl) {}
  int Codigo() const { return FCodigo; }

 private:
  int FCodigo;
};

using UniqueCURL = UniqueC<CURL, curl_easy_cleanup>;
using UniqueListaCurl = UniqueC<curl_slist, curl_slist_free_all>;
using UniqueCURLU = UniqueC<CURLU, curl_url_cleanup>;
// curl_multi_cleanup and curl_share_cleanup return a code, which an owner has no one to tell.
inline void LiberarMultiCurl(CURLM* m) noexcept {
  curl_multi_cleanup(m);
}
using UniqueCURLM = UniqueC<CURLM, LiberarMultiCurl>;
inline void LiberarShareCurl(CURLSH* s) noexcept {
  curl_share_cleanup(s);
}
using UniqueCURLSH = UniqueC<CURLSH, LiberarShareCurl>;
// A text libcurl allocated for the caller (curl_url_get, curl_easy_escape, ...).
using UniqueTextoCurl = UniqueC<void, curl_free, char>;

// Initialises libcurl (and OpenSSL under it) once per process, from whichever thread comes first,
// then makes an easy handle. libcurl is never torn down: handles may live until exit. Raises
// ETransporteCurl with libcurl's text when the initialisation failed (on every later call too) or
// no handle could be made.
UniqueCURL NovoHandleCurl();

// One part of a URL as libcurl parses it (CURLUPART_SCHEME, _HOST, _PORT...); nullopt when the URL
// does not parse or has no such part. Never raises.
std::optional<std::string> ParteDaUrl(const std::string& url, CURLUPart parte);

// curl_easy_setopt, checked: raises ETransporteCurl "curl_easy_setopt(NOME): <libcurl's text>".
template <typename T>
void AjustarCurl(CURL* h, CURLoption opcao, T valor, const char* nome) {
  if (const CURLcode c = curl_easy_setopt(h, opcao, valor); c != CURLE_OK)
    throw ETransporteCurl(c, std::string("curl_easy_setopt(") + nome + "): " + curl_easy_strerror(c));
}
#define QUOREL_CURLOPT(h, opcao, valor) ::quorel::AjustarCurl(h, opcao, valor, #opcao)

// curl_easy_getinfo, checked: raises ETransporteCurl "curl_easy_getinfo(NOME): <libcurl's text>".
template <typename T>
void LerInfoCurl(CURL* h, CURLINFO info, T* valor, const char* nome) {
  if (const CURLcode c = curl_easy_getinfo(h, info, valor); c != CURLE_OK)
    throw ETransporteCurl(c, std::string("curl_easy_getinfo(") + nome + "): " + curl_easy_strerror(c));
}
#define QUOREL_CURLINFO(h, info, valor) ::quorel::LerInfoCurl(h, info, valor, #info)

}  // namespace quorel
