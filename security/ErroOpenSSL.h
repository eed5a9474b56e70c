#pragma once
// OpenSSL's error queue as message text: the one place that drains it.

#include <string>
#include <string_view>

namespace quorel {

// Drains OpenSSL's error queue of this thread into one line (entries joined by "; "); the fallback
// when the queue is empty, so a failure never carries an empty message.
std::string MensagemOpenSSL(std::string_view seVazia = "erro desconhecido da biblioteca OpenSSL");

}  // namespace quorel
