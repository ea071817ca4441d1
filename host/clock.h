// The clocks of the hosts: the real one (monotonic microseconds since the program started, and
// the local time of day of a moment of the wall clock), and the virtual one of the hosts whose
// pauses take no time.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/host.h"

namespace host {

std::int64_t MicrosecondsSinceStart();
TimeOfDay TimeOfDayAt(std::chrono::system_clock::time_point when);

// Time that moves only when a wait asks it to; its time of day is the real time at the start
// plus the virtual time since.
class VirtualClock {
 public:
  std::int64_t now() const { return time_; }
  void advanceTo(std::int64_t deadline) {
    if (deadline > time_) time_ = deadline;
  }
  TimeOfDay timeOfDay() const {
    return TimeOfDayAt(start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                    std::chrono::microseconds(time_)));
  }

 private:
  std::int64_t time_ = 0;
  const std::chrono::system_clock::time_point start_ = std::chrono::system_clock::now();
};

}  // namespace host
