// The closing screen of menu choice 5: a caption in a frame, a frame shrinking to the centre
// point, and the normal end of the program.
#include "app/front_end.h"
#include "services/graphics.h"
#include "services/numbers.h"
#include "services/runtime_error.h"
#include "services/screen.h"

namespace app {

using namespace services;

namespace {

constexpr number kStepLeft = 1.4f;  // the nearest single-precision values
constexpr number kStepRight = 1.5f;
constexpr number kStepY = 0.3f;
constexpr int kFrameSteps = 40;

}  // namespace

void ClosingScreen() {
  ClearScreen();
  SetColour(10);
  PlaceCursor(16, 35);
  PrintLine("Zovavere 2000");
  DrawFrame(264, 235, 380, 259, 2);
  number x1 = 264, y1 = 235;
  number x2 = 380, y2 = 259;
  PauseSeconds(3);

  for (int step = 1; step <= kFrameSteps; ++step) {
    // Single-precision sums, stored at every step: the pixel corners depend on it.
    x1 = x1 + kStepLeft;
    y1 = y1 + kStepY;
    x2 = x2 + -kStepRight;
    y2 = y2 + -kStepY;
    FillBox(200, 200, 400, 450, 0);
    DrawFrame(x1, y1, x2, y2, 2);
    BusyPause(3000);
  }

  PauseSeconds(1);
  ClearScreen();
  PauseSeconds(1);
  EndProgram();
}

}  // namespace app
