#include "verificacao/VersaoQuorel.h"

#include <curl/curl.h>
#include <libxml/parser.h>
#include <openssl/crypto.h>

#include <cstdlib>

#ifndef QUOREL_VERSAO
#error "QUOREL_VERSAO must come from the build (the project version)"
#endif

namespace quorel {

namespace {

// libxml2 reports itself as a number, 20914 for 2.9.14.
std::string VersaoLibxml2() {
  const long n = std::strtol(xmlParserVersion, nullptr, 10);
  if (n <= 0) return xmlParserVersion;
  return std::to_string(n / 10000) + "." + std::to_string(n / 100 % 100) + "." + std::to_string(n % 100);
}

std::string VersaoLibcurl() {
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  return v && v->version ? v->version : "?";
}

}  // namespace

std::string VersaoDoProjeto() {
  return QUOREL_VERSAO;
}

std::string TextoVersao(std::string_view programa) {
  std::string t(programa);
  t += " " + VersaoDoProjeto() + "\n";
  t += std::string(OpenSSL_version(OPENSSL_VERSION)) + "\n";
  t += "libcurl " + VersaoLibcurl() + "\n";
  t += "libxml2 " + VersaoLibxml2() + "\n";
  return t;
}

}  // namespace quorel
