#pragma once
// libcurl's kit, shared by every part that talks through it (the HTTPS transport, the internet
// probe): owners of its handles, its one process-wide initialisation, and the checked setopt.

#include <curl/curl.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace quorel {

// A libcurl call that failed. Codigo is libcurl's code; the message carries libcurl's text.
class ETransporteCurl : public std::runtime_error {
 public:
  ETransporteCurl(int codigo, const std::string& mensagem) : std::runtime_error(mensagem), FCodigo(codigo) {}
  int Codigo() const { return FCodigo; }

 private:
  int FCodigo;
};

struct TLiberaCurl {
  void operator()(CURL* h) const noexcept { curl_easy_cleanup(h); }
};
using UniqueCURL = std::unique_ptr<CURL, TLiberaCurl>;

struct TLiberaMultiCurl {
  void operator()(CURLM* m) const noexcept { curl_multi_cleanup(m); }
};
using UniqueCURLM = std::unique_ptr<CURLM, TLiberaMultiCurl>;

struct TLiberaListaCurl {
  void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};
using UniqueListaCurl = std::unique_ptr<curl_slist, TLiberaListaCurl>;

struct TLiberaUrlCurl {
  void operator()(CURLU* u) const noexcept { curl_url_cleanup(u); }
};
using UniqueCURLU = std::unique_ptr<CURLU, TLiberaUrlCurl>;

// A text libcurl allocated for the caller (curl_url_get, curl_easy_escape, ...).
struct TLiberaTextoCurl {
  void operator()(char* p) const noexcept { curl_free(p); }
};
using UniqueTextoCurl = std::unique_ptr<char, TLiberaTextoCurl>;

// Initialises libcurl (and OpenSSL under it) once per process, from whichever thread comes first,
// then makes an easy handle. libcurl is never torn down: handles may live until exit. Raises
// ETransporteCurl with libcurl's text when the initialisation failed (on every later call too) or
// no handle could be made.
UniqueCURL NovoHandleCurl();

// curl_easy_setopt, checked: raises ETransporteCurl "curl_easy_setopt(NOME): <libcurl's text>".
template <typename T>
void AjustarCurl(CURL* h, CURLoption opcao, T valor, const char* nome) {
  if (const CURLcode c = curl_easy_setopt(h, opcao, valor); c != CURLE_OK)
    throw ETransporteCurl(c, std::string("curl_easy_setopt(") + nome + "): " + curl_easy_strerror(c));
}
#define QUOREL_CURLOPT(h, opcao, valor) ::quorel::AjustarCurl(h, opcao, valor, #opcao)

}  // namespace quorel
