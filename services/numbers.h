// The program's one numeric type and its services: the random generator and its seeding, the
// clock, rounding, the text of a number and reading a number from a text.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "services/runtime_error.h"
#include "services/text.h"

namespace services {

// IEEE 754 single precision. Intermediates are formed in double precision, which gives the
// same results as the extended precision the numbers were defined with, for every value the
// program forms.
using number = float;

// The next value of the 24-bit generator, k / 2^24 for a whole k from 0 to 2^24 - 1.
number RandomValue();
// Sets bits 8-23 of the generator state from the seed's double representation.
void SeedRandom(double seed);
// Seconds since midnight, to hundredths, as the nearest single-precision value.
number ClockSeconds();
// Error 6, out of line: the place travels by value, so the callers keep nothing in memory for
// the rare failure.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseOverflow(Where where);
// Rounds toward minus infinity.
inline double Floor(double x) { return std::floor(x); }
// The nearest whole number, a half to the even one; error 6 outside -32768 to 32767.
int RoundToInteger(double x, const Where& where = Where::current());
// A value stored into a `number`: rounded to single precision; error 6 beyond its range.
inline number StoreNumber(double x, Where where = Where::current()) {
  // From 2^128 - 2^103 on, a value rounds beyond the largest single-precision value (and the
  // comparison also refuses an infinite or undefined intermediate).
  constexpr double kOverflowThreshold = 0x1.ffffffp+127;
  if (!(std::fabs(x) < kOverflowThreshold)) [[unlikely]] RaiseOverflow(where);
  return static_cast<number>(x);
}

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
// A number counted up one at a time (a line number), with the text PrintNumber prints kept
// beside it. While the number is whole and below 10^7 the next text is the last one with one
// added to its last digit, the carry going left, instead of being worked out anew.
class CountedNumber {
 public:
  explicit CountedNumber(number start = 0);
  // The number becomes StoreNumber(number + 1).
  void countOne(const Where& where = Where::current());
  number value() const { return value_; }
  // As PrintedNumber(value()).
  std::string_view printed() const { return {text_, length_}; }

 private:
  void writeText();

  number value_;
  char text_[kLongestNumberText + 1];
  std::size_t length_ = 0;
  bool digitsOnly_ = false;  // the text is a blank, digits and a blank
};
// Writes the text PrintedNumber holds at `out` (room for kLongestNumberText + 1 codes); returns
// its end.
char* WritePrintedNumber(number x, char* out);
// The number's text and one blank, printed as one text (the row-fit rule applies to both).
void PrintNumber(number x);
// As PrintNumber, then a line end.
void PrintNumberLine(number x);
// The double-precision value of the number written at the start of the text (0 when none).
// Error 6 beyond the double-precision range, 13 for a type mark the number does not satisfy.
double TextToNumber(std::string_view text, const Where& where = Where::current());

namespace numbers {
// The generator's state, 0 to 2^24 - 1 (tests and the start of a run).
std::uint32_t GeneratorState();
void SetGeneratorState(std::uint32_t state);
// The state before any seeding, the same in every run.
inline constexpr std::uint32_t kInitialGeneratorState = 0x50000B;
}  // namespace numbers

}  // namespace services
