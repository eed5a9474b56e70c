/*
 * Drives one easy handle through a private multi handle. The constructor attaches the handle and
 * arms a stop callback that wakes curl_multi_poll. Avancar runs whatever is ready and reports the
 * result once the transfer has ended, and Aguardar sleeps until activity, a wake or the time-out.
 * ExecutarCancelavel loops over the two until the transfer ends or a stop is seen.
 */
#include "security/TransferenciaCurl.h"

#include <string>

namespace quorel {

TTransferenciaCurl::TTransferenciaCurl(CURL* h, std::stop_token parada)
    : FMulti(curl_multi_init()), FHandle(h), FParada(std::move(parada)) {
  // A null multi handle is reported as out of memory.
  if (!FMulti) throw ETransporteCurl(CURLE_OUT_OF_MEMORY, "curl_multi_init: memória insuficiente");
  if (const CURLMcode c = curl_multi_add_handle(FMulti.get(), FHandle); c != CURLM_OK)
    throw ETransporteCurl(CURLE_FAILED_INIT, std::string("curl_multi_add_handle: ") + curl_multi_strerror(c));
  // A stop requested before this point runs the callback here: the next wait returns at once.
  FAcordar.emplace(FParada, TAcordar{FMulti.get()});
}

TTransferenciaCurl::~TTransferenciaCurl() {
  // The callback is dropped first, so a stop requested from another thread cannot call
  // curl_multi_wakeup during teardown.
  FAcordar.reset();
  curl_multi_remove_handle(FMulti.get(), FHandle);
}

std::optional<CURLcode> TTransferenciaCurl::Avancar() {
  int ativos = 0;
  if (const CURLMcode c = curl_multi_perform(FMulti.get(), &ativos); c != CURLM_OK)
    throw ETransporteCurl(CURLE_FAILED_INIT, std::string("curl_multi_perform: ") + curl_multi_strerror(c));
  int naFila = 0;
  // Only a DONE message ends the transfer, and any other message is skipped.
  while (const CURLMsg* m = curl_multi_info_read(FMulti.get(), &naFila)) {
    if (m->msg == CURLMSG_DONE) return m->data.result;
  }
  return std::nullopt;
}

void TTransferenciaCurl::Aguardar(int esperaMs) {
  // A stop that arrives between the loop's check and here returns at once instead of polling.
  if (FParada.stop_requested()) return;
  if (const CURLMcode c = curl_multi_poll(FMulti.get(), nullptr, 0, esperaMs, nullptr); c != CURLM_OK)
    throw ETransporteCurl(CURLE_FAILED_INIT, std::string("curl_multi_poll: ") + curl_multi_strerror(c));
}

CURLcode ExecutarCancelavel(CURL* h, std::stop_token parada) {
  TTransferenciaCurl t(h, std::move(parada));
  for (;;) {
    if (const auto r = t.Avancar()) return *r;
    // The stop is checked after Avancar, so a transfer that finished in the same pass returns its
    // own result.
    if (t.Cancelada()) return CURLE_ABORTED_BY_CALLBACK;
    // Each wait lasts at most one second; a stop cuts it short through the callback.
    t.Aguardar(1000);
  }
}

}  // namespace quorel
