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

template <typename T, void (*Liberar)(T*)>
struct TLiberadorCurl {
  void operator()(T* p) const noexcept { Liberar(p); }
};
using UniqueCURL = std::unique_ptr<CURL, TLiberadorCurl<CURL, curl_easy_cleanup>>;
using UniqueListaCurl = std::unique_ptr<curl_slist, TLiberadorCurl<curl_slist, curl_slist_free_all>>;
using UniqueCURLU = std::unique_ptr<CURLU, TLiberadorCurl<CURLU, curl_url_cleanup>>;
// A text libcurl allocated for the caller (curl_url_get, curl_easy_escape, ...).
using UniqueTextoCurl = std::unique_ptr<char, TLiberadorCurl<void, curl_free>>;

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
