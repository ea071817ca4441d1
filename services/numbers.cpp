// The generator, the clock and the roundings.
#include "services/numbers.h"

#include <bit>
#include <cmath>

#include "services/platform.h"

namespace services {
namespace {

constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kModulusMask = 0xFFFFFF;

std::uint32_t generatorState = numbers::kInitialGeneratorState;

std::uint32_t NextState() {
  generatorState = (generatorState * kMultiplier + kIncrement) & kModulusMask;
  return generatorState;
}

}  // namespace

number RandomValue() { return static_cast<number>(NextState()) / 16777216.0f; }

int RandomWholeBelow(int n) { return static_cast<int>(std::uint64_t{NextState()} * static_cast<std::uint32_t>(n) >> 24); }

void SeedRandom(double seed) {
  // Bytes 4-5 and 6-7 of the little-endian representation are bits 32-47 and 48-63 of its
  // 64-bit pattern, whatever the byte order of the machine.
  const auto bits = std::bit_cast<std::uint64_t>(seed);
  const auto a = static_cast<std::uint32_t>(bits >> 32 & 0xFFFF);
  const auto b = static_cast<std::uint32_t>(bits >> 48 & 0xFFFF);
  generatorState = (generatorState & 0xFF) | ((a ^ b) << 8);
}

number ClockSeconds() {
  const host::TimeOfDay time = Platform().timeOfDay();
  const double hundredths = ((time.hours * 60.0 + time.minutes) * 60.0 + time.seconds) * 100.0 + time.hundredths;
  return static_cast<number>(hundredths / 100.0);
}

int RoundToInteger(double x, const Where& where) {
  // Within this range the conversion in the default rounding mode (halves to even) is exact
  // and at most one beyond the answer's range; outside it, and for no number, error 6.
  if (!(x > -32769.0 && x < 32768.0)) RaiseRuntimeError(6, where);
  const long rounded = std::lrint(x);
  if (rounded < -32768 || rounded > 32767) RaiseRuntimeError(6, where);
  return static_cast<int>(rounded);
}

void RaiseOverflow(Where where) { RaiseRuntimeError(6, where); }

namespace numbers {
std::uint32_t GeneratorState() { return generatorState; }
void SetGeneratorState(std::uint32_t state) { generatorState = state & kModulusMask; }
}  // namespace numbers

}  // namespace services
