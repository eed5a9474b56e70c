#pragma once
// The internet probe: a TCP connection, with a short time-out, to a well-known host on port 80.
// Only the connection is made; nothing is sent. QUOREL_PROBE_HOST, or the constructor, points the
// probe elsewhere ("host" or "host:port"; tests use 127.0.0.1).

#include <stop_token>
#include <string>

namespace quorel {

class TSondaInternet {
 public:
  // A well-known public web site, reached over plain HTTP.
  static constexpr const char* kHostPadrao = "www.google.com";
  static constexpr int kPortaPadrao = 80;
  static constexpr long kTempoLimiteMsPadrao = 3000;

  // The host of QUOREL_PROBE_HOST, or kHostPadrao.
  TSondaInternet();
  // An empty host means the same as the default constructor.
  explicit TSondaInternet(std::string Host, long TempoLimiteMs = kTempoLimiteMsPadrao);

  // "host" or "host:port" ("[v6]:port" for an IPv6 literal); port 80 when none is given.
  const std::string& Host() const { return FHost; }
  long TempoLimiteMs() const { return FTempoLimiteMs; }

  // True when the TCP connection succeeded within the time-out; false also when a stop was
  // requested on `parada` meanwhile (at once). Never raises for network failures; raises
  // EZeltDFeException only when libcurl itself cannot be set up.
  bool Conectar(std::stop_token parada = {}) const;

  // The URL the probe connects to ("http://host:port/").
  std::string URL() const;

 private:
  std::string FHost;
  long FTempoLimiteMs;
};

}  // namespace quorel
