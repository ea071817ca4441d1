// The real clock.
#include "host/clock.h"

#include <ctime>

namespace host {
namespace {
// Set during static initialization; the steady clock keeps differences from it unaffected when the
// wall clock is changed.
const std::chrono::steady_clock::time_point kStart = std::chrono::steady_clock::now();
}  // namespace

std::int64_t MicrosecondsSinceStart() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - kStart).count();
}

TimeOfDay TimeOfDayAt(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
  std::tm local{};
  localtime_r(&seconds, &local);
  // The remainder drops whole seconds and the division leaves hundredths: 12345678 microseconds
  // give 345678, then 34.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(micro % 1000000 / 10000)};
}

}  // namespace host
