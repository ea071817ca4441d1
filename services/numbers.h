// The program's one numeric type and its services: the random generator and its seeding, the
// clock, rounding and storing. The text of a number is in number_text.h, reading one in
// number_reader.h, printing one in screen.h.
#pragma once

#include <cmath>
#include <cstdint>

#include "services/runtime_error.h"

namespace services {

// IEEE 754 single precision. Intermediates are formed in double precision, which gives the
// same results as the extended precision the numbers were defined with, for every value the
// program forms.
using number = float;

// The next value of the 24-bit generator, k / 2^24 for a whole k from 0 to 2^24 - 1.
number RandomValue();
// Floor(RandomValue() * n) for a whole n from 1 to 2^29, worked out in integers: the value is
// k / 2^24, so the product is exact in either form and its floor is k × n / 2^24 rounded down.
int RandomWholeBelow(int n);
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

namespace numbers {
// The generator's state, 0 to 2^24 - 1 (tests and the start of a run).
std::uint32_t GeneratorState();
void SetGeneratorState(std::uint32_t state);
// The state before any seeding, the same in every run.
inline constexpr std::uint32_t kInitialGeneratorState = 0x50000B;
}  // namespace numbers

}  // namespace services
