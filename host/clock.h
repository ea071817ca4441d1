// The real clock, for the hosts: monotonic microseconds since the program started, and the
// local time of day of a moment of the wall clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "host/host.h"

namespace host {

std::int64_t MicrosecondsSinceStart();
TimeOfDay TimeOfDayAt(std::chrono::system_clock::time_point when);

}  // namespace host
