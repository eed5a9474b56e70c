#include "verificacao/TSondaInternet.h"

#include <cstdlib>

#include "security/Curl.h"
#include "security/TransferenciaCurl.h"
#include "xml/Excecoes.h"
#include "xml/Texto.h"

namespace quorel {

namespace {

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

bool TSondaInternet::Conectar(std::stop_token parada) const {
  UniqueCURL h;
  try {
    h = NovoHandleCurl();
    const std::string url = URL();
    QUOREL_CURLOPT(h.get(), CURLOPT_URL, url.c_str());
    QUOREL_CURLOPT(h.get(), CURLOPT_CONNECT_ONLY, 1L);
    QUOREL_CURLOPT(h.get(), CURLOPT_CONNECTTIMEOUT_MS, FTempoLimiteMs);
    QUOREL_CURLOPT(h.get(), CURLOPT_NOSIGNAL, 1L);
    // A direct connection, as the probe means: proxy variables of the environment do not apply.
    QUOREL_CURLOPT(h.get(), CURLOPT_PROXY, "");
    return ExecutarCancelavel(h.get(), std::move(parada)) == CURLE_OK;
  } catch (const ETransporteCurl& e) {
    throw EZeltDFeException(std::string("Sonda de internet: ") + e.what());
  }
}

}  // namespace quorel
