#pragma once
// The history's instants (UTC milliseconds since 1970) read from and written for people: local time,
// as the machine's zone gives it, whatever the locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorel::historico {

// "2026-12-13T07:00:00-03:00".
std::string MomentoISO(std::int64_t ms);
// "13/12/2026 07:00:00".
std::string MomentoBR(std::int64_t ms);

// A window bound: "7d", "24h", "30m" (that long before agoraMs), "AAAA-MM-DD" (local midnight) or
// "AAAA-MM-DDThh:mm[:ss]" (local). Empty when the text is none of these.
std::optional<std::int64_t> LerMomento(std::string_view texto, std::int64_t agoraMs);

}  // namespace quorel::historico
