// Mode switch, drawing and pauses over the framebuffer and the host's clock.
#include "services/graphics.h"

#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "services/display.h"
#include "services/keyboard.h"
#include "services/numbers.h"
#include "services/platform.h"
#include "services/screen.h"

namespace services {
namespace {

// Draws frames and boxes in whole pixels and makes the program wait, by timer ticks or by counted
// steps. Both drawing calls go through ToPixels, which raises error 5 until SetGraphicsMode has
// set modeOn, so the mode switch comes first. The pauses need no mode; they pass the host
// keyboard::Sink(), so keys typed meanwhile reach the buffer, and they check for a quit after each
// sleep.
bool modeOn = false;

// Busy pauses that follow one another closely keep to one schedule: what one pause oversleeps,
// and the drawing between two pauses, is made up by the next, so that an animation of many
// short pauses lasts what its counting steps add up to. A longer gap starts a new schedule.
constexpr std::int64_t kBusyScheduleSlackMicroseconds = 50000;
bool busyScheduled = false;
std::int64_t busyScheduleEnd = 0;

struct PixelBox {
  int left, top, right, bottom;
};

PixelBox ToPixels(double x1, double y1, double x2, double y2, int colour, const Where& where) {
  if (!modeOn || colour < 0 || colour >= limits::kColours) RaiseRuntimeError(5, where);
  const int ax = RoundToInteger(x1, where), ay = RoundToInteger(y1, where);
  const int bx = RoundToInteger(x2, where), by = RoundToInteger(y2, where);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// Rounds down while TickTime rounds up, so the time computed for a tick falls inside that tick and
// not just before it.
std::int64_t TickIndex(std::int64_t microseconds) {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(microseconds) / limits::kTickMicroseconds));
}

std::int64_t TickTime(std::int64_t tick) {
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(tick) * limits::kTickMicroseconds));
}

}  // namespace

void SetGraphicsMode(int mode, const Where& where) {
  if (mode != 12) RaiseRuntimeError(5, where);
  // The display is opened only when the mode is off; a repeated switch just clears it. A failed
  // opening leaves modeOn false.
  if (!modeOn && !Platform().openDisplay()) RaiseRuntimeError(5, where);
  modeOn = true;
  display::Clear();
  screen::ResetForNewMode();
  RefreshDisplay();
}

void DrawFrame(double x1, double y1, double x2, double y2, int colour, const Where& where) {
  const PixelBox box = ToPixels(x1, y1, x2, y2, colour, where);
  const auto c = static_cast<std::uint8_t>(colour);
  display::FillRectangle(box.left, box.top, box.right, box.top, c);
  display::FillRectangle(box.left, box.bottom, box.right, box.bottom, c);
  display::FillRectangle(box.left, box.top, box.left, box.bottom, c);
  display::FillRectangle(box.right, box.top, box.right, box.bottom, c);
  RefreshDisplay();
}

void FillBox(double x1, double y1, double x2, double y2, int colour, const Where& where) {
  const PixelBox box = ToPixels(x1, y1, x2, y2, colour, where);
  display::FillRectangle(box.left, box.top, box.right, box.bottom, static_cast<std::uint8_t>(colour));
  RefreshDisplay();
}

// Gives 18.2 * n to the nearest tick in integers: 3 seconds are 54 + 0 + 1 = 55 (54.6), 7 are 126
// + 1 + 0 = 127 (127.4).
std::int64_t PauseTicks(std::int32_t n) {
  if (n < 1 || n > 131071) return 0;
  const std::int64_t quotient = n / 5;
  const std::int64_t remainder = n % 5;
  return 18LL * n + quotient + (remainder >= 3 ? 1 : 0);
}

void PauseSeconds(std::int32_t n) {
  host::Host& platform = Platform();
  busyScheduled = false;
  // Pumping comes before clearing, so that a key-down still pending at the host is forgotten and
  // cannot end this pause.
  keyboard::PumpEvents();
  keyboard::ClearKeyDown();
  BeginWait();
  const std::int64_t ticks = PauseTicks(n);
  // Ticks count from the start of the current one, so the wait can be up to a tick short. With no
  // limit, only a key or a quit ends it.
  const std::int64_t deadline = ticks == 0 ? INT64_MAX : TickTime(TickIndex(platform.now()) + ticks);
  while (!keyboard::KeyDownSeen()) {
    const std::int64_t now = platform.now();
    if (now >= deadline) break;
    platform.waitUntil(std::min(deadline, now + 1000000), keyboard::Sink());
    keyboard::EndIfQuitRequested();
  }
}

void BusyPause(std::int64_t n) {
  if (n <= 0) return;
  host::Host& platform = Platform();
  const std::int64_t now = platform.now();
  // With the last end at 1000000, a pause starting at 1030000 counts from 1000000, one starting at
  // 1060000 from its own start.
  const bool onSchedule = busyScheduled && now - busyScheduleEnd <= kBusyScheduleSlackMicroseconds;
  const std::int64_t deadline = (onSchedule ? busyScheduleEnd : now) + n * limits::kCountingStepMicroseconds;
  busyScheduled = true;
  busyScheduleEnd = deadline;
  while (platform.now() < deadline) {
    platform.waitUntil(deadline, keyboard::Sink());
    keyboard::EndIfQuitRequested();
  }
}

namespace graphics {

bool ModeOn() { return modeOn; }

void RestoreStartupMode() {
  if (!modeOn) return;
  modeOn = false;
  Platform().closeDisplay();
}

void Reset() {
  modeOn = false;
  // busyScheduleEnd can keep its old value, as it is read only while busyScheduled is true.
  busyScheduled = false;
}

}  // namespace graphics
}  // namespace services
