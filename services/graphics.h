// The graphics screen: the mode switch, frames and filled boxes, timed and busy pauses.
#pragma once

#include <cstdint>

#include "services/runtime_error.h"

namespace services {

// Switches the display to mode 12 (640 x 480, 16 colours, 80 x 30 text). Error 5 when the host
// cannot provide it or for another mode.
void SetGraphicsMode(int mode, const Where& where = Where::current());

// The outline of the rectangle with these opposite corners, in either order. Coordinates are
// taken to the nearest pixel, a half to the even one; what lies off the screen is not drawn.
void DrawFrame(double x1, double y1, double x2, double y2, int colour, const Where& where = Where::current());
// The whole rectangle, corners included.
void FillBox(double x1, double y1, double x2, double y2, int colour, const Where& where = Where::current());

// Waits n seconds, counted in 18.2 Hz timer ticks, or until a key goes down during the wait.
// A key already waiting does not end it; the key that ends it stays in the keyboard buffer.
void PauseSeconds(std::int32_t n);

// Counts n steps, doing nothing else; keys typed meanwhile wait in the buffer. Pauses that
// follow one another closely keep to one schedule, so a run of them lasts what its steps add up to.
void BusyPause(std::int64_t n);

// The ticks a timed pause of n seconds counts (0 for no limit).
std::int64_t PauseTicks(std::int32_t n);

namespace graphics {
bool ModeOn();
// Back to the display the program started with (the end of the program).
void RestoreStartupMode();
// The start-up state, for a new run (no mode switched on).
void Reset();
}  // namespace graphics

}  // namespace services
