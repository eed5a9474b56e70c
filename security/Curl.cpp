/*
 * Creates libcurl easy handles after a one-time global set-up, and extracts URL parts with
 * libcurl's URL parser.
 */
#include "security/Curl.h"

namespace quorel {

UniqueCURL NovoHandleCurl() {
  // A function-local static runs once even under concurrent first calls, and its code is kept, so
  // a failed set-up throws again on every later call.
  static const CURLcode inicio = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (inicio != CURLE_OK)
    throw ETransporteCurl(inicio, std::string("curl_global_init: ") + curl_easy_strerror(inicio));
  UniqueCURL h(curl_easy_init());
  if (!h) throw ETransporteCurl(CURLE_FAILED_INIT, "curl_easy_init: não foi possível criar o handle");
  return h;
}

std::optional<std::string> ParteDaUrl(const std::string& url, CURLUPart parte) {
  const UniqueCURLU u(curl_url());
  char* lido = nullptr;
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(u.get(), parte, &lido, 0) != CURLUE_OK || !lido)
    return std::nullopt;
  const UniqueTextoCurl texto(lido);
  return std::string(texto.get());
}

}  // namespace quorel
