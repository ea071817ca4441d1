// The xterm escape sequences (ESC [ ... and ESC O ...) of the keys without a character code,
// and the UTF-8 characters of code page 437, as the stream host reads them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "host/host.h"

namespace host {

// The key of a whole sequence after ESC (such as "[A" or "[1;5D" or "OP"); nothing for a
// sequence this program has no key for.
std::optional<Key> KeyOfSequence(std::string_view afterEscape);

// The bytes a UTF-8 sequence that begins with this byte takes, when it can be a character of
// code page 437 (all of which lie below U+10000): 2 or 3, else 0.
std::size_t Utf8LengthOfLead(std::uint8_t lead);

// The code page 437 key of the UTF-8 sequence that `bytes` holds exactly (a whole, valid
// sequence of a character that code page 437 has); nothing otherwise. A character shown by a
// control code (U+263A is 1) gives that code, as the terminal does.
std::optional<Key> KeyOfUtf8(std::string_view bytes);

}  // namespace host
