#include "verificacao/TSondaInternet.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "xml/Excecoes.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

struct TLiberaCurl {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using UniqueCURL = std::unique_ptr<CURL, TLiberaCurl>;

void IniciarCurl() {
  static std::once_flag uma;
  std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void Ajustar(CURLcode rc, const char* opcao) {
  if (rc != CURLE_OK)
    throw EZeltDFeException(std::string("Sonda de internet: ") + opcao + ": " + curl_easy_strerror(rc));
}

// True when the text already names a port: "host:80", "[::1]:80"; false for "host" and "[::1]".
bool TemPorta(const std::string& h) {
  const std::size_t dp = h.rfind(':');
  if (dp == std::string::npos) return false;
  const std::size_t fecha = h.rfind(']');
  if (h.front() == '[') return fecha != std::string::npos && dp > fecha;
  return h.find(':') == dp;  // a bare IPv6 literal has several
}

}  // namespace

TSondaInternet::TSondaInternet() : TSondaInternet(std::string()) {}

TSondaInternet::TSondaInternet(std::string Host, long TempoLimiteMs)
    : FHost(Aparar(Host)), FTempoLimiteMs(TempoLimiteMs > 0 ? TempoLimiteMs : kTempoLimiteMsPadrao) {
  if (FHost.empty()) {
    const char* env = std::getenv("QUOREL_PROBE_HOST");
    FHost = env != nullptr ? Aparar(env) : std::string();
  }
  if (FHost.empty()) FHost = kHostPadrao;
}

std::string TSondaInternet::URL() const {
  std::string h = FHost;
  if (!TemPorta(h)) {
    if (h.find(':') != std::string::npos && h.front() != '[') h = "[" + h + "]";
    h += ":" + std::to_string(kPortaPadrao);
  }
  return "http://" + h + "/";
}

bool TSondaInternet::Conectar() const {
  IniciarCurl();
  UniqueCURL h(curl_easy_init());
  if (!h) throw EZeltDFeException("Sonda de internet: curl_easy_init falhou");
  const std::string url = URL();
  Ajustar(curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str()), "CURLOPT_URL");
  Ajustar(curl_easy_setopt(h.get(), CURLOPT_CONNECT_ONLY, 1L), "CURLOPT_CONNECT_ONLY");
  Ajustar(curl_easy_setopt(h.get(), CURLOPT_CONNECTTIMEOUT_MS, FTempoLimiteMs), "CURLOPT_CONNECTTIMEOUT_MS");
  Ajustar(curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L), "CURLOPT_NOSIGNAL");
  // A direct connection, as the probe means: proxy variables of the environment do not apply.
  Ajustar(curl_easy_setopt(h.get(), CURLOPT_PROXY, ""), "CURLOPT_PROXY");
  return curl_easy_perform(h.get()) == CURLE_OK;
}

}  // namespace quorel
