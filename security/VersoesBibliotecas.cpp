#include "security/VersoesBibliotecas.h"

#include <curl/curl.h>
#include <libxml/xmlversion.h>
#include <openssl/crypto.h>
#include <xmlsec/version.h>

namespace quorel {

std::string VersoesBibliotecas() {
  std::string s = OpenSSL_version(OPENSSL_VERSION);
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  s += "; libcurl ";
  s += curl && curl->version ? curl->version : "?";
  // The XML libraries are those the signing library was built with: reading their run-time version
  // would load them into programs that never use them (the status road).
  s += "; libxml2 " LIBXML_DOTTED_VERSION;
  s += "; xmlsec1 " XMLSEC_VERSION;
  return s;
}

}  // namespace quorel
