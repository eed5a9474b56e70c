/*
 * Runs the SOAP POST and the plain GET over the owned TTransporteCurl. Each call first goes
 * through AjustarTransporte, which refuses an empty URL and copies the time-outs and proxy into
 * the transport, so settings changed between calls take effect on the next call. Transport
 * failures come back as ESOAPHTTPException carrying the URL and the transport's last facts.
 * FUltimoCorpo is emptied before each call and filled as soon as a reply arrives, so a rejected
 * reply stays readable.
 */
#include "security/THTTPReqResp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "security/Curl.h"

namespace quorel {
namespace {

std::string Formatar(const char* formato, const std::string& a, int n, const std::string& b) {
  // The first call only measures; the string holds tam characters, and the second call writes its
  // NUL at r.size(). A negative result gives an empty text. A typical result is "Not Found (404) -
  // 'url'".
  const int tam = std::snprintf(nullptr, 0, formato, a.c_str(), n, b.c_str());
  std::string r(static_cast<std::size_t>(std::max(tam, 0)), '\0');
  std::snprintf(r.data(), r.size() + 1, formato, a.c_str(), n, b.c_str());
  return r;
}

std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "text/html; charset=utf-8" -> "text/html".
std::string TipoDeMidia(const std::string& contentType) {
  // Cuts at the first ";", trims blanks and tabs on both sides and lowers the case: " Text/HTML
  // ;charset=x" gives "text/html".
  std::string t = contentType.substr(0, contentType.find(';'));
  const auto fim = t.find_last_not_of(" \t");
  t.erase(fim == std::string::npos ? 0 : fim + 1);
  t.erase(0, std::min(t.size(), t.find_first_not_of(" \t")));
  return Minusculas(t);
}

std::string UrlInvalida(const std::string& url) {
  return "Invalid url '" + url + "' - only supports 'http' and 'https' schemes";
}

}  // namespace

std::string EsquemaHttp(const std::string& url) {
  // A URL libcurl cannot parse, or one without a scheme, gives "" and so counts as not http.
  const std::string e = Minusculas(ParteDaUrl(url, CURLUPART_SCHEME).value_or(""));
  return e == "http" || e == "https" ? e : std::string();
}

void THTTPReqResp::SetURL(const std::string& v) {
  // An empty URL is accepted here and refused only when Obter or Execute runs.
  if (!v.empty() && EsquemaHttp(v).empty()) throw ESOAPHTTPException(UrlInvalida(v));
  FURL = v;
}

void THTTPReqResp::AjustarTransporte() {
  if (FURL.empty()) throw ESOAPHTTPException(UrlInvalida(FURL));
  FTransporte.SetTempos(FConnectTimeout, FSendTimeout, FReceiveTimeout);
  FTransporte.SetProxy(FProxy, FUserName, FPassword);
}

TRespostaHTTP THTTPReqResp::Obter() {
  AjustarTransporte();
  FUltimoCorpo.clear();
  try {
    // No status check is made: a 404 page comes back just as a 200 reply does.
    TRespostaHTTP r = FTransporte.Obter(FURL, {"Accept: text/xml, application/xml;q=0.9, */*;q=0.1"});
    FUltimoCorpo = r.Corpo;
    return r;
  } catch (const ETransporteCurl& e) {
    throw ESOAPHTTPException(std::string(e.what()) + " - URL:" + FURL,
                             ComoDetalhes(FTransporte.UltimosFatos()));
  }
}

void THTTPReqResp::Execute(const std::string& DataMsg, std::string& Resp) {
  AjustarTransporte();
  const std::vector<std::string> cabecalhos = {
      "SOAPAction: \"" + FSoapAction + "\"", "Content-Type: " + FContentType,
      "Expect:",  // no 100-continue round trip
  };
  TRespostaHTTP r;
  FUltimoCorpo.clear();
  try {
    r = FTransporte.Postar(FURL, DataMsg, cabecalhos);
  } catch (const ETransporteCurl& e) {
    throw ESOAPHTTPException(std::string(e.what()) + " - URL:" + FURL + " - SOAPAction:" + FSoapAction,
                             ComoDetalhes(FTransporte.UltimosFatos()));
  }
  FUltimoCorpo = r.Corpo;
  // A status of 500 passes because SOAP faults arrive with it. The body is already in FUltimoCorpo
  // when this raises, so the error page can still be read.
  if (r.Status >= 300 && r.Status != 500)
    throw ESOAPHTTPException(Formatar("%s (%d) - '%s'", r.Frase, static_cast<int>(r.Status), FURL),
                             ComoDetalhes(FTransporte.UltimosFatos()));
  // The body is appended, not assigned, so whatever Resp held stays in front.
  Resp += r.Corpo;
  // Judged on the media type: servers add "; charset=..." to their error pages.
  const std::string midia = TipoDeMidia(r.TipoConteudo);
  if (midia == "text/plain" || midia == "text/html")
    throw ESOAPHTTPException("Received content of invalid Content-Type setting: " + r.TipoConteudo +
                                 " - SOAP expects \"text/xml\"",
                             ComoDetalhes(FTransporte.UltimosFatos()));
}

}  // namespace quorel
