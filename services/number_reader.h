// The number reader: the number written at the start of a text, as a typed number answer and
// TextToNumber read it (decimal with blanks ignored inside it, &H and &O whole numbers, an
// exponent, a type mark).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "services/runtime_error.h"

namespace services {

struct NumberReading {
  double value = 0;     // 0 when no number stands there
  std::size_t end = 0;  // the first character the reader did not take
};

// Reads one number from the start of the text. Error 6 for a magnitude beyond the double
// range (or a &H/&O number beyond 32 bits), 13 for a type mark the number does not satisfy.
NumberReading ReadNumber(std::string_view text, const Where& where = Where::current());

// The value of a count line in the form the v1.1 coder writes, a blank and one to nine digits
// with nothing after them; nothing for any other text. Never raises: where it gives a value,
// the reader gives that value too.
inline std::optional<std::uint32_t> PlainCount(std::string_view text) {
  if (text.size() < 2 || text.size() > 10 || text[0] != ' ') return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

}  // namespace services
