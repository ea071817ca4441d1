// The text of a number as the program prints it: a sign place, at most seven significant
// digits, plain or in exponent notation, and the forms of it that are held in place.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "services/numbers.h"
#include "services/text.h"

namespace services {

// A blank (or "-"), then seven significant digits at most, plain or in exponent notation.
Text NumberText(number x);
// The longest number text: a sign, seven digits, a point and an exponent ("-1.234567E+38").
inline constexpr std::size_t kLongestNumberText = 13;
// The text NumberText gives, held in place: nothing to allocate or destroy in a long run.
class HeldNumberText {
 public:
  explicit HeldNumberText(number x);
  operator std::string_view() const { return {text_, length_}; }

 private:
  char text_[kLongestNumberText];
  std::size_t length_;
};
// The text PrintNumber prints (the number's text and one blank), held in place.
class PrintedNumber {
 public:
  explicit PrintedNumber(number x);
  operator std::string_view() const { return {text_, length_}; }

 private:
  char text_[kLongestNumberText + 1];
  std::size_t length_;
};
// Writes the number's text at `out` (room for kLongestNumberText codes); returns its end.
char* WriteNumberText(number x, char* out);
namespace number_places {
// The two decimal places of 0 to 99, as the values 0-9 (the first place first).
inline constexpr auto kPlacePairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (int i = 0; i < 100; ++i) pairs[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i / 10 | (i % 10) << 8);
  return pairs;
}();
inline constexpr std::uint64_t kDigitZeros = 0x3030303030303030;  // added to places, makes them digits
// The digits of a whole number below 10^4 at `out`, which has room for four; returns their end.
// Its four places, the first in the lowest byte of a (little-endian) word, with the leading
// zeros shifted out and the word stored whole.
[[gnu::always_inline]] inline char* WriteFourPlaces(std::uint32_t whole, char* out) {
  const std::uint32_t places = std::uint32_t{kPlacePairs[whole / 100]} | std::uint32_t{kPlacePairs[whole % 100]} << 16;
  const int leadingZeros = __builtin_ctz(places | std::uint32_t{1} << 24) / 8;  // the last place always stays
  const std::uint32_t word = (places | static_cast<std::uint32_t>(kDigitZeros)) >> (8 * leadingZeros);
  std::memcpy(out, &word, sizeof word);
  return out + 4 - leadingZeros;
}
}  // namespace number_places
// WriteWholeNumberText of 10^4 and more.
char* WriteLargerWholeNumberText(std::uint32_t whole, char* out);
// WriteNumberText(StoreNumber(whole), out), straight from the integer where that text is its
// digits (below 10^7): the usual count line, below 10^4, without a call.
[[gnu::always_inline]] inline char* WriteWholeNumberText(std::uint32_t whole, char* out) {
  if (whole >= 10000) return WriteLargerWholeNumberText(whole, out);
  *out = ' ';
  return number_places::WriteFourPlaces(whole, out + 1);
}
// Adds one to the decimal digits that end at `last` and follow a blank, the carry going left.
// False when the sum needs one digit more (the digits were all nines, and are now zeros).
inline bool AddOneToDigits(char* last) {
  while (*last == '9') *last-- = '0';
  if (*last == ' ') return false;
  ++*last;
  return true;
}
// A number counted up one at a time (a line number), with the text PrintNumber prints kept
// beside it. The text is brought up to date when it is asked for, so that counting where
// nothing is printed costs no text; asked for at every count, while the number is whole and
// below 10^7, the next text is the last one with one added to its last digit, the carry going
// left, instead of being worked out anew.
class CountedNumber {
 public:
  explicit CountedNumber(number start = 0);
  // The number becomes StoreNumber(number + 1).
  void countOne(const Where& where = Where::current()) { value_ = StoreNumber(value_ + 1.0, where); }
  number value() const { return value_; }
  // As PrintedNumber(value()).
  std::string_view printed() const {
    if (textValue_ != value_) catchUp();
    return {text_, std::min(length_, sizeof text_)};  // the bound said, for the compiler's checks of copies
  }

 private:
  void catchUp() const;
  void writeText() const;

  number value_;
  // The text, of the value it was last brought up to.
  mutable number textValue_;
  mutable char text_[kLongestNumberText + 1];
  mutable std::size_t length_ = 0;
  mutable bool digitsOnly_ = false;  // the text is a blank, digits and a blank
};
// Writes the text PrintedNumber holds at `out` (room for kLongestNumberText + 1 codes); returns
// its end.
char* WritePrintedNumber(number x, char* out);

}  // namespace services
