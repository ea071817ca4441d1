// The number reader: the number written at the start of a text, as a typed number answer and
// TextToNumber read it (decimal with blanks ignored inside it, &H and &O whole numbers, an
// exponent, a type mark).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The double-precision value of the number written at the start of the text (0 when none).
// Error 6 beyond the double-precision range, 13 for a type mark the number does not satisfy.
double TextToNumber(std::string_view text, const Where& where = Where::current());

namespace count_word {
inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// The bytes of a text of 2 to 8 as a word, its last byte the word's highest (the bytes below
// its first are 0). Four pairs of bytes are read, at 0, 2, 4 and 6 or, where a pair would pass
// the text's end, at its last two instead (which puts bytes already there in their own places
// again): each within the text, and no branch on the length.
[[gnu::always_inline]] inline std::uint64_t RightAligned(const char* text, std::size_t n) {
  std::uint64_t word = 0;
  for (std::size_t from = 0; from < 8; from += 2) {
    const std::size_t at = std::min(from, n - 2);
    std::uint16_t pair;
    std::memcpy(&pair, text + at, 2);
    word |= std::uint64_t{pair} << (8 * at);
  }
  return word << (8 * (8 - n));
}

// RightAligned, where eight bytes from the text's start may be read (the text lies in a buffer
// with its line end and more after it): one read.
[[gnu::always_inline]] inline std::uint64_t RightAlignedFromEight(const char* text, std::size_t n) {
  std::uint64_t word;
  std::memcpy(&word, text, 8);
  return word << (8 * (8 - n));  // little-endian: the bytes past the text go out at the top
}

// Whether every byte of the word is a digit.
[[gnu::always_inline]] inline bool AllDigits(std::uint64_t word) {
  constexpr std::uint64_t kHighHalves = 0xF0 * kEveryByte, kDigitHighs = '0' * kEveryByte;
  return ((word & kHighHalves) == kDigitHighs) & (((word + 6 * kEveryByte) & kHighHalves) == kDigitHighs);
}

// The whole number that eight digits spell, the first in the lowest byte: pairs, then fours,
// then all eight, each by one multiplication.
[[gnu::always_inline]] inline std::uint32_t DigitsValue(std::uint64_t word) {
  word -= '0' * kEveryByte;
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;
  return static_cast<std::uint32_t>((word * 10000 + (word >> 32)) & 0xFFFFFFFF);
}
}  // namespace count_word

// The value of a count line in the form the v1.1 coder writes, a blank and one to nine digits
// with nothing after them; nothing for any other text. Never raises: where it gives a value,
// the reader gives that value too. Up to seven digits (every count the coder writes) the line
// is taken as one word, its blank and the places before it as zeros, so that the number of
// digits sends no branch either way. `readable` bytes from the text's start may be read (at
// least its length; more where the text lies in a buffer with other bytes after it).
[[gnu::always_inline]] inline std::optional<std::uint32_t> PlainCount(std::string_view text, std::size_t readable) {
  using namespace count_word;
  const std::size_t n = text.size();
  if (n >= 2 && n <= 8) {
    const std::uint64_t word = readable >= 8 ? RightAlignedFromEight(text.data(), n) : RightAligned(text.data(), n);
    const std::uint64_t blanks = ~std::uint64_t{0} >> (8 * (n - 1));  // the first byte and those before it
    const std::uint64_t digits = (word & ~blanks) | ('0' * kEveryByte & blanks);
    if (text[0] == ' ' && AllDigits(digits)) return DigitsValue(digits);
    return std::nullopt;
  }
  if (n < 2 || n > 10 || text[0] != ' ') return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}
[[gnu::always_inline]] inline std::optional<std::uint32_t> PlainCount(std::string_view text) {
  return PlainCount(text, text.size());
}

}  // namespace services
