// The generator, the clock and the roundings.
#include "services/numbers.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "services/platform.h"

namespace services {
namespace {

constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kModulusMask = 0xFFFFFF;

std::uint32_t generatorState = numbers::kInitialGeneratorState;

}  // namespace

number RandomValue() {
  generatorState = (generatorState * kMultiplier + kIncrement) & kModulusMask;
  return static_cast<number>(generatorState) / 16777216.0f;
}

void SeedRandom(double seed) {
  unsigned char bytes[8];
  std::memcpy(bytes, &seed, sizeof bytes);  // the hosts are little-endian, as the rule reads
  const std::uint32_t a = bytes[4] | static_cast<std::uint32_t>(bytes[5]) << 8;
  const std::uint32_t b = bytes[6] | static_cast<std::uint32_t>(bytes[7]) << 8;
  generatorState = (generatorState & 0xFF) | ((a ^ b) << 8);
}

number ClockSeconds() {
  const host::TimeOfDay time = Platform().timeOfDay();
  const double hundredths = ((time.hours * 60.0 + time.minutes) * 60.0 + time.seconds) * 100.0 + time.hundredths;
  return static_cast<number>(hundredths / 100.0);
}

double Floor(double x) { return std::floor(x); }

int RoundToInteger(double x, const Where& where) {
  const double rounded = std::nearbyint(x);  // the default rounding mode: halves to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) RaiseRuntimeError(6, where);
  return static_cast<int>(rounded);
}

number StoreNumber(double x, const Where& where) {
  const auto stored = static_cast<number>(x);
  if (std::isinf(stored) && !std::isinf(x)) RaiseRuntimeError(6, where);
  if (std::isnan(stored)) RaiseRuntimeError(6, where);
  return stored;
}

namespace numbers {
std::uint32_t GeneratorState() { return generatorState; }
void SetGeneratorState(std::uint32_t state) { generatorState = state & kModulusMask; }
}  // namespace numbers

}  // namespace services
