// Feeds the stream host's key decoding arbitrary standard input and checks every key and the
// bytes it took against a model of the input rules: LF, CR and CR LF are one Enter; ESC O and
// one byte, or ESC [ with parameters ("n" or "n;m", m = 5 for Ctrl) up to a final byte, are
// the xterm sequences of the keys without a character code, ESC [ [ and A-E the Linux
// console's F1-F5; ESC before anything else is Esc; a whole UTF-8 character that code page 437
// shows is the key of its code, else its first byte is a key and the rest is read again;
// every other byte is the key of that code, and a byte 0 no key.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codepage437.h"
#include "base/scan_codes.h"
#include "fuzz/support.h"
#include "host/stream/key_sequences.h"

namespace {

using host::Key;
namespace scan = host::scan;

struct Decoded {
  Key key;              // {0, 0}: no key
  std::size_t end = 0;  // the bytes taken up to here
  friend bool operator==(const Decoded&, const Decoded&) = default;
};

std::optional<std::uint8_t> LetterKey(char final, bool ctrl) {
  switch (final) {
    case 'A': return ctrl ? 141 : 72;
    case 'B': return ctrl ? 145 : 80;
    case 'C': return ctrl ? 116 : 77;
    case 'D': return ctrl ? 115 : 75;
    case 'H': return ctrl ? 119 : 71;
    case 'F': return ctrl ? 117 : 79;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<std::uint8_t>(59 + final - 'P');
    case 'Z': return scan::kShiftTab;  // Shift+Tab; its parameters, like those of F1-F4, change nothing
    default: return std::nullopt;
  }
}

std::optional<std::uint8_t> TildeKey(int n, bool ctrl) {
  if (n == 1 || n == 7) return ctrl ? 119 : 71;
  if (n == 2) return 82;
  if (n == 3) return 83;
  if (n == 4 || n == 8) return ctrl ? 117 : 79;
  if (n == 5) return ctrl ? 132 : 73;
  if (n == 6) return ctrl ? 118 : 81;
  if (n >= 11 && n <= 15) return static_cast<std::uint8_t>(59 + n - 11);
  if (n >= 17 && n <= 21) return static_cast<std::uint8_t>(64 + n - 17);
  if (n == 23) return 133;
  if (n == 24) return 134;
  return std::nullopt;
}

// The code page 437 code that shows a code point beyond ASCII (the first, if two do).
std::optional<std::uint8_t> CodeShowing(char32_t point) {
  for (int code = 1; code < 256; ++code) {
    if (base::UnicodeOfCode(static_cast<std::uint8_t>(code)) == point) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

// The key of a UTF-8 character starting at bytes[pos - 1]; moves pos past it when it is one.
Key Utf8Key(std::string_view bytes, std::size_t& pos) {
  const auto lead = static_cast<std::uint8_t>(bytes[pos - 1]);
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : 3;
  char32_t point = lead & (length == 2 ? 0x1F : 0x0F);
  std::size_t i = pos;
  for (; i < bytes.size() && i < pos + length - 1; ++i) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    if ((c & 0xC0) != 0x80) break;
    point = point << 6 | (c & 0x3F);
  }
  const bool whole = i == pos + length - 1;
  const bool valid = length == 2 || (point >= 0x800 && !(point >= 0xD800 && point <= 0xDFFF));
  if (whole && valid) {
    if (const auto code = CodeShowing(point)) {
      pos = i;
      return {*code, 0};
    }
  }
  return {lead, 0};
}

// The key of "[" parameters final. The parameters are "n" or "n;m"; the decoding also takes
// more of them, the last one as the modifier, which no terminal sends for these keys.
std::optional<std::uint8_t> CsiKey(std::string_view parameters, char final) {
  if (parameters == "[") {
    return final >= 'A' && final <= 'E' ? std::optional<std::uint8_t>(59 + final - 'A') : std::nullopt;
  }
  int values[2] = {0, 1};
  int index = 0;
  for (const char c : parameters) {
    if (c == ';') {
      index = 1;
      values[1] = 0;
    } else if (c >= '0' && c <= '9') {
      values[index] = values[index] * 10 + (c - '0');
      if (values[index] > 1000) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  const bool ctrl = values[1] == 5;
  return final == '~' ? TildeKey(values[0], ctrl) : LetterKey(final, ctrl);
}

std::vector<Decoded> Model(std::string_view bytes) {
  std::vector<Decoded> keys;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto first = static_cast<std::uint8_t>(bytes[pos++]);
    Key key{first, 0};
    if (first >= 0xC2 && first <= 0xEF) {
      key = Utf8Key(bytes, pos);
    } else if (first == '\n' || first == '\r') {
      key = {13, 0};
      if (first == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
    } else if (first == 27 && pos < bytes.size() && (bytes[pos] == 'O' || bytes[pos] == '[')) {
      const char introducer = bytes[pos++];
      std::optional<std::uint8_t> found;
      if (introducer == 'O') {
        if (pos < bytes.size()) {
          const char final = bytes[pos++];
          found = LetterKey(final, false);
        } else {
          pos = bytes.size();
        }
      } else {
        const std::size_t start = pos;
        bool complete = false;
        while (pos < bytes.size()) {
          const auto c = static_cast<std::uint8_t>(bytes[pos++]);
          const bool final = c >= 0x40 && c <= 0x7E && !(c == '[' && pos - start == 1);
          if (final || pos - start == 15) {  // a final byte, or 16 with the '['
            complete = true;
            break;
          }
        }
        if (complete) found = CsiKey(bytes.substr(start, pos - 1 - start), bytes[pos - 1]);
      }
      key = found ? Key{0, *found} : Key{};
    }
    keys.push_back({key, pos});
  }
  return keys;
}

class MemoryInput final : public host::InputBytes {
 public:
  explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
  int peekByte() override { return position < bytes_.size() ? static_cast<std::uint8_t>(bytes_[position]) : -1; }
  int nextByte() override { return position < bytes_.size() ? static_cast<std::uint8_t>(bytes_[position++]) : -1; }
  // The bytes given back are the ones just taken: the decoding only gives back what it read.
  void putBack(std::uint8_t byte) override {
    if (position == 0 || static_cast<std::uint8_t>(bytes_[position - 1]) != byte) fuzz::Fail("gave back a byte not taken");
    --position;
  }
  std::size_t position = 0;

 private:
  std::string_view bytes_;
};

std::string Show(const Decoded& decoded) {
  std::string shown = "{";
  shown += std::to_string(decoded.key.code) + "," + std::to_string(decoded.key.scan) + "} to byte ";
  return shown + std::to_string(decoded.end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<Decoded> expected = Model(bytes);
  MemoryInput input(bytes);
  std::size_t index = 0;
  while (input.position < bytes.size()) {
    const auto first = static_cast<std::uint8_t>(input.nextByte());
    const Decoded decoded{host::DecodeKey(first, input), input.position};
    if (index >= expected.size() || !(decoded == expected[index])) {
      fuzz::Fail("key " + std::to_string(index + 1) + " is " + Show(decoded) + ", the rules give " +
                     (index < expected.size() ? Show(expected[index]) : std::string("none")),
                 bytes);
    }
    ++index;
  }
  if (index != expected.size()) fuzz::Fail("fewer keys than the rules give", bytes);
  return 0;
}
