#include "security/VersoesBibliotecas.h"

#include <curl/curl.h>
#include <libxml/parser.h>
#include <openssl/crypto.h>
#include <xmlsec/version.h>
#include <cstdlib>

namespace quorel {

std::string VersoesBibliotecas() {
  std::string s = OpenSSL_version(OPENSSL_VERSION);
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  s += "; libcurl ";
  s += curl && curl->version ? curl->version : "?";
  // libxml2 exports the running library's version as a number text ("20914").
  const int xml = std::atoi(xmlParserVersion);
  s += "; libxml2 " + std::to_string(xml / 10000) + "." + std::to_string(xml / 100 % 100) + "." +
       std::to_string(xml % 100);
  s += "; xmlsec1 " XMLSEC_VERSION;
  return s;
}

}  // namespace quorel
