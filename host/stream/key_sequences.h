// The keys of the stream host's standard input: the xterm escape sequences (ESC [ ... and
// ESC O ...) of the keys without a character code, and the decoding of the bytes into keys.
#pragma once

#include <optional>
#include <string_view>

#include "host/host.h"

namespace host {

// The key of a whole sequence after ESC (such as "[A" or "[1;5D" or "OP"); nothing for a
// sequence this program has no key for.
std::optional<Key> KeyOfSequence(std::string_view afterEscape);

// Where the key decoding takes its bytes from: the next byte without taking it, and the next
// byte taken; both -1 at the end of the input.
class InputBytes {
 public:
  virtual int peekByte() = 0;
  virtual int nextByte() = 0;

 protected:
  ~InputBytes() = default;
};

// The key that starts with `first` (already taken), taking the rest of its sequence from the
// input: LF, CR and CR LF are each one Enter; ESC with a sequence after it is that sequence's
// key; ESC alone is Esc. Code 0 and scan 0: no key of ours (also a byte 0).
Key DecodeKey(std::uint8_t first, InputBytes& input);

}  // namespace host
