#pragma once
// Text that came from outside (a server's reply, its HTTP reason phrase, a SOAP fault) made safe to
// show as plain text on a terminal line or a window label. A server's control characters must never
// reach a terminal raw (ESC sequences clear the screen, set the window title, forge table lines) nor
// reorder what a label shows.

#include <string>
#include <string_view>

namespace quorel {

// Bytes that are not UTF-8 read as their Windows-1252 characters (as the reader reads them); CR LF,
// CR, LF and TAB become one space; every other control character (C0, DEL, C1) is written visibly as
// \xHH, and the bidirectional embedding, override and isolate marks as \u{HHHH}. Never raises.
std::string TextoVisivel(std::string_view s);

}  // namespace quorel
