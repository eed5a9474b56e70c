#include "security/Curl.h"

namespace quorel {

UniqueCURL NovoHandleCurl() {
  static const CURLcode inicio = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (inicio != CURLE_OK)
    throw ETransporteCurl(inicio, std::string("curl_global_init: ") + curl_easy_strerror(inicio));
  UniqueCURL h(curl_easy_init());
  if (!h) throw ETransporteCurl(CURLE_FAILED_INIT, "curl_easy_init: não foi possível criar o handle");
  return h;
}

}  // namespace quorel
