// The keys of the stream host's standard input: the xterm escape sequences (ESC [ ... and
// ESC O ...) of the keys without a character code, the UTF-8 characters of code page 437, and
// the decoding of the bytes into keys.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/host.h"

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

// Where the key decoding takes its bytes from: the next byte without taking it, and the next
// byte taken (both -1 at the end of the input); a byte read ahead can be given back, and is
// then the next one (at most two at a time, the next one given back last).
class InputBytes {
 public:
  virtual int peekByte() = 0;
  virtual int nextByte() = 0;
  virtual void putBack(std::uint8_t byte) = 0;

 protected:
  ~InputBytes() = default;
};

// The key that starts with `first` (already taken), taking the rest of it from the input: LF,
// CR and CR LF are each one Enter; ESC with a sequence after it is that sequence's key, ESC
// alone is Esc; a whole UTF-8 character of code page 437 is the key of its code, and any other
// byte the key of its own value. Code 0 and scan 0: no key of ours (also a byte 0).
Key DecodeKey(std::uint8_t first, InputBytes& input);

}  // namespace host
