#pragma once
// One easy handle driven through a multi handle of its own, so that a wait for the network can be
// cut short from another thread: a stop requested on the token wakes the wait at once
// (curl_multi_wakeup), and the caller ends the transfer. Used by every transfer a person may be
// waiting on (a status post, the internet probe).

#include <curl/curl.h>

#include <optional>
#include <stop_token>

#include "security/Curl.h"

namespace quorel {

// The text a transfer ended by a stop request carries.
inline constexpr const char* kMsgTransferenciaCancelada = "Verificação cancelada";

class TTransferenciaCurl {
 public:
  // Attaches the handle. Raises ETransporteCurl with libcurl's text.
  TTransferenciaCurl(CURL* h, std::stop_token parada);
  // Detaches the handle; never raises.
  ~TTransferenciaCurl();
  TTransferenciaCurl(const TTransferenciaCurl&) = delete;
  TTransferenciaCurl& operator=(const TTransferenciaCurl&) = delete;

  // Drives the transfer as far as it can go now: its result once it has ended, else nullopt.
  // Raises ETransporteCurl when libcurl's multi interface fails.
  std::optional<CURLcode> Avancar();
  // Waits for network activity, at most esperaMs, returning at once when a stop is requested.
  // Raises ETransporteCurl.
  void Aguardar(int esperaMs);
  bool Cancelada() const { return FParada.stop_requested(); }

 private:
  struct TAcordar {
    CURLM* Multi;
    void operator()() const noexcept { curl_multi_wakeup(Multi); }
  };

  UniqueCURLM FMulti;
  CURL* FHandle;
  std::stop_token FParada;
  // Last: gone before the multi handle it wakes.
  std::optional<std::stop_callback<TAcordar>> FAcordar;
};

// Runs a whole transfer (curl_easy_perform's work) that a stop request ends with
// CURLE_ABORTED_BY_CALLBACK. Raises ETransporteCurl when libcurl's multi interface fails.
CURLcode ExecutarCancelavel(CURL* h, std::stop_token parada);

}  // namespace quorel
